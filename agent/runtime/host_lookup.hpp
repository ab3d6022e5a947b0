#pragma once
// The backend's host name looked up so that the interrupt need not wait for it.
//
// The system's resolver (getaddrinfo) cannot be cancelled: a name server that never
// answers holds the caller for as long as its own retries last, and Asio's resolver,
// which runs it on a thread of its own, joins that thread when the event loop ends.
// Here the lookup runs on a detached thread that shares nothing with the event loop
// but its result, so a coroutine awaiting it can be cancelled at once and the
// process can end while the lookup is still stuck.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace runtime {

// The addresses of `host` for TCP on `port`; throws boost::system::system_error with
// the resolver's own error codes, and operation_aborted when the awaiting coroutine
// is cancelled.
boost::asio::awaitable<boost::asio::ip::tcp::resolver::results_type> look_up(std::string host, std::string port);

}  // namespace runtime
