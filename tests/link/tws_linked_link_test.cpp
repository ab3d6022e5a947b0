// The backend link while the agent holds a TWS link to the simulator: the TWS link
// outlives backend reconnects, and the interrupt abandons a handler that is waiting.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent_harness.hpp"

namespace {

using namespace e2e;
using backend_console::BackendServer;
using backend_console::LinkEnd;

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Whether a line starting with `prefix` comes on the standard error of `process`
// within `timeout`.
bool error_line_comes(const ChildProcess& process, std::string_view prefix, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto lines = process.error_lines();
    if (std::any_of(lines.begin(), lines.end(), [&](const std::string& text) { return starts_with(text, prefix); }))
      return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

// The agent, once the simulator has said that it listens.
ChildProcess start_agent_after(ChildProcess& tws) {
  EXPECT_TRUE(tws.next_line(10s)) << "the simulator did not start";
  return start_agent();
}

// Simulator, backend and agent, with the agent connected to both.
struct LinkedAgent {
  ChildProcess tws = start_tws_sim({"--port", "7497", "--seed", "7"});
  BackendServer backend{backend_options()};
  ChildProcess agent_process = start_agent_after(tws);
  ChildProcess* agent = &agent_process;

  LinkedAgent() {
    EXPECT_TRUE(agent->wait_for_line(line::connected, 10s));
    EXPECT_TRUE(backend.wait_for_link(5s));
    EXPECT_TRUE(backend.send(R"({"action": "connect_ibkr", "payload": {"mode": "paper"}})"));
    EXPECT_EQ(backend.receive(15s), R"({"status": "Connected to IBKR"})");
    EXPECT_TRUE(agent->wait_for_line(std::string(line::sending_prefix) + R"({"status": "Connected to IBKR"})", 5s));
  }

  void expect_shutdown_with_tws_disconnect() {
    EXPECT_EQ(agent->wait_for_exit(10s), 0);
    const std::vector<std::string> expected{"", std::string(line::shutting_down), std::string(line::tws_disconnected)};
    EXPECT_EQ(agent->next_lines(4, 2s), expected);
  }
};

TEST(TwsLinked, InterruptWhileIdleClosesBothLinks) {
  LinkedAgent session;
  session.agent->interrupt();
  session.expect_shutdown_with_tws_disconnect();
  EXPECT_EQ(session.backend.wait_for_link_end(5s), LinkEnd::agent_closed);
}

TEST(TwsLinked, InterruptDuringAHandlersPauseAbandonsTheRequest) {
  LinkedAgent session;
  ASSERT_TRUE(session.backend.send(R"({"action": "get_market_data", "payload": {"symbol": "AAPL"}})"));
  // The quote snapshot pauses two seconds once it has subscribed.
  ASSERT_TRUE(session.agent->wait_for_line("💲 Fetching quote for AAPL...", 5s));
  ASSERT_TRUE(session.agent->wait_for_line("🔍 Finding contract for AAPL...", 5s));
  std::this_thread::sleep_for(700ms);
  session.agent->interrupt();
  session.expect_shutdown_with_tws_disconnect();
  EXPECT_EQ(session.backend.receive(500ms), std::nullopt);
  for (const auto& text : session.agent->lines()) EXPECT_FALSE(starts_with(text, line::sending_prefix) &&
                                                               text.find("quote") != std::string::npos)
      << text;
}

TEST(TwsLinked, TwsLinkOutlivesABackendReconnect) {
  LinkedAgent session;
  ASSERT_TRUE(session.backend.close(5s));
  ASSERT_TRUE(session.agent->wait_for_line(std::string(line::link_closed), 5s));
  ASSERT_TRUE(session.backend.wait_for_links(2, 10s));
  ASSERT_TRUE(session.agent->wait_for_line(std::string(line::connected), 5s));
  // No new connect_ibkr: the guarded action goes through to TWS.
  ASSERT_TRUE(session.backend.send(R"({"action": "connect_ibkr"})"));
  EXPECT_EQ(session.backend.receive(10s), R"({"status": "Already connected to TWS"})");
  ASSERT_TRUE(session.backend.send(R"({"action": "get_pnl"})"));
  const auto pnl = session.backend.receive(15s);
  ASSERT_TRUE(pnl);
  EXPECT_TRUE(starts_with(*pnl, R"({"type": "pnl", "data": )")) << *pnl;
  session.agent->interrupt();
  EXPECT_EQ(session.agent->wait_for_exit(10s), 0);
  EXPECT_TRUE(session.agent->wait_for_line(std::string(line::tws_disconnected), 2s));
}

TEST(TwsLinked, BackendClosingDuringAHandlerLosesOnlyTheReply) {
  LinkedAgent session;
  ASSERT_TRUE(session.backend.send(R"({"action": "get_market_data", "payload": {"symbol": "AAPL"}})"));
  ASSERT_TRUE(session.agent->wait_for_line("💲 Fetching quote for AAPL...", 5s));
  ASSERT_TRUE(session.backend.close(5s));
  // The handler runs to its end; its reply is shown, then the link is found closed.
  std::optional<OutputLine> sending;
  while (auto next = session.agent->next_line(10s)) {
    if (starts_with(next->text, line::sending_prefix)) {
      sending = next;
      break;
    }
  }
  ASSERT_TRUE(sending);
  EXPECT_TRUE(starts_with(sending->text, std::string(line::sending_prefix) + R"({"type": "quote", )")) << sending->text;
  EXPECT_EQ(session.agent->next_lines(2, 5s),
            (std::vector<std::string>{std::string(line::link_closed), std::string(line::reconnecting)}));
  EXPECT_EQ(session.backend.receive(0ms), std::nullopt);
  session.agent->interrupt();
  EXPECT_EQ(session.agent->wait_for_exit(10s), 0);
}

// Standard output carries the agent's log lines alone; what TWS says unasked, and
// why the TWS link went down, are for the person at the console.
TEST(TwsLinked, TwsNoticesAndTheLossOfTheTwsLinkGoToStandardError) {
  LinkedAgent session;
  // The simulator, like TWS, reports its data farms right after the handshake.
  EXPECT_TRUE(error_line_comes(*session.agent, "ℹ️ TWS notice 2104: Market data farm connection is OK", 5s));
  session.tws.send_signal(SIGKILL);
  EXPECT_TRUE(error_line_comes(*session.agent, "⚠️ TWS link lost: ", 5s));
  session.agent->interrupt();
  EXPECT_EQ(session.agent->wait_for_exit(10s), 0);
  for (const auto& text : session.agent->lines())
    EXPECT_FALSE(starts_with(text, "ℹ️ TWS notice") || starts_with(text, "⚠️ TWS link lost")) << text;
}

}  // namespace
