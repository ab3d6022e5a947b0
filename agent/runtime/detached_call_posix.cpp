#include "agent/runtime/detached_call.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <thread>
#include <utility>

namespace runtime {

namespace net = boost::asio;

namespace {

// The event loop's end of the pair, waited on like any socket, so the wait can be
// cancelled. Only the wait is a coroutine: the work reaches its thread before it.
net::awaitable<void> wait_until_closed(int end) {
  net::local::stream_protocol::socket done(co_await net::this_coro::executor);
  done.assign(net::local::stream_protocol(), end);
  co_await done.async_wait(net::socket_base::wait_read, net::use_awaitable);
}

}  // namespace

net::awaitable<void> call_detached(std::function<void()> work) {
  // The thread says it is done by closing its end of this pair.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    throw boost::system::system_error(errno, boost::system::system_category(), "socketpair");
  try {
    std::thread([work = std::move(work), signal_end = ends[1]] {
      work();
      ::close(signal_end);
    }).detach();
  } catch (...) {
    ::close(ends[0]);
    ::close(ends[1]);
    throw;
  }
  return wait_until_closed(ends[0]);
}

}  // namespace runtime
