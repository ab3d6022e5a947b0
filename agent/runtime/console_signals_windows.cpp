#include "agent/runtime/console_signals.hpp"

#include <windows.h>

#include <boost/asio/post.hpp>

#include <mutex>

namespace runtime {

// Windows calls the console's handlers on a thread of its own, one per event.
struct ConsoleSignals::State {
  explicit State(boost::asio::io_context& io) : io(io) {}

  boost::asio::io_context& io;
  std::function<void()> on_request;
};

namespace {

// The handler is a plain function, so the agent's signals are reached through here;
// the mutex keeps a late event from posting to a loop that is going away.
std::mutex current_guard;
ConsoleSignals::State* current = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  {
    const std::lock_guard lock(current_guard);
    // Posted handlers run only inside io_context::run(), after on_each() has set the
    // callback; those still queued when the loop has ended are dropped unrun.
    if (current != nullptr) {
      ConsoleSignals::State* state = current;
      boost::asio::post(state->io, [state] {
        if (state->on_request) state->on_request();
      });
    }
  }
  if (event == CTRL_CLOSE_EVENT) {
    // Windows ends the process (with the event's code as exit status) as soon as a
    // handler returns from a close; this one waits instead, so the agent shuts down
    // in order and exits with status 0 itself. Windows still ends it after its grace
    // period of a few seconds.
    ::Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

ConsoleSignals::ConsoleSignals(boost::asio::io_context& io) : state_(std::make_unique<State>(io)) {
  // Registered once and never removed: Wine calls the handlers while holding the
  // lock that removing one takes, and a close's handler never returns.
  static const DWORD refused = ::SetConsoleCtrlHandler(on_console_event, TRUE) ? 0 : ::GetLastError();
  if (refused != 0) {
    throw boost::system::system_error(static_cast<int>(refused), boost::system::system_category(),
                                      "SetConsoleCtrlHandler");
  }
  const std::lock_guard lock(current_guard);
  current = state_.get();
}

ConsoleSignals::~ConsoleSignals() {
  const std::lock_guard lock(current_guard);
  if (current == state_.get()) current = nullptr;
}

void ConsoleSignals::on_each(std::function<void()> on_request) { state_->on_request = std::move(on_request); }

}  // namespace runtime
