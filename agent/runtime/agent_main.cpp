#include "agent/runtime/agent_main.hpp"

#include <boost/asio/io_context.hpp>

#include <string>

#include "agent/runtime/backend_link.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/console_signals.hpp"
#include "twsclient/client/tws_client.hpp"

namespace runtime {

namespace {

const std::string BACKEND_WS = AGENT_BACKEND_WS;

// After a second Ctrl+C the loop stops in the middle of the link's closing handshake,
// and the broker client may still be reading from TWS. The handlers left pending
// refer to the link and the broker client (their cancellation slots, their
// coroutine frames), so they are destroyed while those still exist, not later in the
// io_context's destructor.
class AgentIo : public boost::asio::io_context {
 public:
  using io_context::io_context;
  void destroy_pending_handlers() { shutdown(); }
};

void print_banner() {
  const std::string rule(50, '=');
  say(rule);
  say("🔌 IBKR Bridge Agent Starting...");
  say(rule);
  say("Backend WebSocket URL: " + BACKEND_WS);
  say("Waiting for commands from backend...");
  say("Press Ctrl+C to stop");
  say(rule);
}

}  // namespace

int run_agent() {
  AgentIo io(1);
  // Declared after the io_context: the broker client's sockets must go before it.
  tws::TwsClient ib(io.get_executor());
  // TWS's notices, its errors that no request claims and a lost TWS link are for the
  // person at the console, not part of the agent's log.
  ib.set_notice_handler([](const std::string& line) { note(line); });
  // Armed before anything is printed, so an early Ctrl+C also ends in order.
  ConsoleSignals stop_requests(io);
  print_banner();

  BackendLink link(io.get_executor(), ib, BACKEND_WS);
  // The first request to stop ends the loop in an orderly way; a second one does not
  // wait for a slow close.
  bool stopping = false;
  stop_requests.on_each([&] {
    if (stopping) {
      io.stop();
    } else {
      stopping = true;
      link.stop();
    }
  });
  // The broker client may keep reading from TWS, so the loop's end stops the io_context.
  link.start([&] { io.stop(); });
  io.run();

  say("\n👋 Shutting down agent...");
  if (ib.isConnected()) {
    ib.disconnect();
    say("Disconnected from TWS");
  }
  io.destroy_pending_handlers();
  return 0;
}

}  // namespace runtime
