#include "agent/runtime/host_lookup.hpp"

#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "agent/runtime/detached_call.hpp"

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
  auto outcome = std::make_shared<Outcome>();
  // Named, not a temporary of the co_await expression: GCC 12 may destroy such a
  // temporary twice.
  std::function<void()> lookup = [outcome, host = std::move(host), port = std::move(port)] {
    // A synchronous resolve calls getaddrinfo on the calling thread; its io_context
    // is only the resolver's owner and never runs.
    net::io_context own;
    tcp::resolver resolver(own);
    boost::system::error_code error;
    auto endpoints = resolver.resolve(host, port, error);
    const std::lock_guard lock(outcome->guard);
    outcome->endpoints = std::move(endpoints);
    outcome->error = error;
  };
  auto done = call_detached(std::move(lookup));
  co_await std::move(done);
  const std::lock_guard lock(outcome->guard);
  if (outcome->error) throw boost::system::system_error(outcome->error);
  co_return outcome->endpoints;
}

}  // namespace runtime
