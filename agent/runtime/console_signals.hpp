#pragma once
// The console's requests to stop the agent: Ctrl+C on every system; on Windows also
// Ctrl+Break and closing the console window. Each system has its own file for how
// the requests reach the event loop (console_signals_posix.cpp,
// console_signals_windows.cpp).
#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>

namespace runtime {

class ConsoleSignals {
 public:
  // Listens from now on: a request that comes before on_each() is kept for it.
  explicit ConsoleSignals(boost::asio::io_context& io);
  ~ConsoleSignals();
  ConsoleSignals(const ConsoleSignals&) = delete;
  ConsoleSignals& operator=(const ConsoleSignals&) = delete;

  // `on_request` runs on the io_context's thread once for every request, as long as
  // this object lives.
  void on_each(std::function<void()> on_request);

  // Defined by each system's file.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace runtime
