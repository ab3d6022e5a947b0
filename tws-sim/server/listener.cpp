/*
 * Loops forever accepting TCP connections, turning off Nagle's algorithm on each, and starting a
 * Session coroutine for it on the acceptor's executor.
 */
#include "tws-sim/server/listener.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>

#include "tws-sim/server/session.hpp"

namespace sim {

boost::asio::awaitable<void> accept_clients(boost::asio::ip::tcp::acceptor& acceptor, Venue& venue) {
  for (;;) {
    auto socket = co_await acceptor.async_accept(boost::asio::use_awaitable);
    // Small request-reply messages: waiting to coalesce them only adds latency.
    socket.set_option(boost::asio::ip::tcp::no_delay(true));
    auto session = std::make_shared<Session>(std::move(socket), venue);
    // Detached: run holds its own shared_from_this, so this local pointer going out of scope does
    // not end the session.
    boost::asio::co_spawn(acceptor.get_executor(), session->run(), boost::asio::detached);
  }
}

}  // namespace sim
