#include "agent/runtime/console_signals.hpp"

#include <boost/asio/signal_set.hpp>

#include <csignal>

namespace runtime {

struct ConsoleSignals::State {
  explicit State(boost::asio::io_context& io) : interrupts(io, SIGINT) {}

  void wait() {
    interrupts.async_wait([this](const boost::system::error_code& ec, int) {
      if (ec) return;
      on_request();
      wait();
    });
  }

  // Asio keeps a signal that comes while no wait is pending for the next wait.
  boost::asio::signal_set interrupts;
  std::function<void()> on_request;
};

ConsoleSignals::ConsoleSignals(boost::asio::io_context& io) : state_(std::make_unique<State>(io)) {}

ConsoleSignals::~ConsoleSignals() = default;

void ConsoleSignals::on_each(std::function<void()> on_request) {
  state_->on_request = std::move(on_request);
  state_->wait();
}

}  // namespace runtime
