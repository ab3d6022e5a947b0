#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>

namespace runtime {

// A fixed pause that lets the event loop run meanwhile (ticks and order states
// keep arriving).
boost::asio::awaitable<void> pause(std::chrono::milliseconds duration);

}  // namespace runtime
