#pragma once
// Accepts connections and gives each its own session.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tws-sim/server/venue.hpp"

namespace sim {

boost::asio::awaitable<void> accept_clients(boost::asio::ip::tcp::acceptor& acceptor, Venue& venue);

}  // namespace sim
