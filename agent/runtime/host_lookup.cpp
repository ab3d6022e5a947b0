#include "agent/runtime/host_lookup.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace runtime {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

struct Outcome {
  std::mutex guard;
  tcp::resolver::results_type endpoints;
  boost::system::error_code error;
};

}  // namespace

net::awaitable<tcp::resolver::results_type> look_up(std::string host, std::string port) {
  // The lookup thread says it is done by closing its end of this pair; the event loop
  // waits on the other end like on any socket, so the wait can be cancelled.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw boost::system::system_error(errno, boost::system::system_category(), "socketpair");
  net::local::stream_protocol::socket done(co_await net::this_coro::executor);
  done.assign(net::local::stream_protocol(), ends[0]);

  auto outcome = std::make_shared<Outcome>();
  try {
    std::thread([outcome, host = std::move(host), port = std::move(port), signal_end = ends[1]] {
      // A synchronous resolve calls getaddrinfo on this thread; its io_context is only
      // the resolver's owner and never runs.
      net::io_context own;
      tcp::resolver resolver(own);
      boost::system::error_code error;
      auto endpoints = resolver.resolve(host, port, error);
      {
        const std::lock_guard lock(outcome->guard);
        outcome->endpoints = std::move(endpoints);
        outcome->error = error;
      }
      ::close(signal_end);
    }).detach();
  } catch (...) {
    ::close(ends[1]);
    throw;
  }

  co_await done.async_wait(net::socket_base::wait_read, net::use_awaitable);
  const std::lock_guard lock(outcome->guard);
  if (outcome->error) throw boost::system::system_error(outcome->error);
  co_return outcome->endpoints;
}

}  // namespace runtime
