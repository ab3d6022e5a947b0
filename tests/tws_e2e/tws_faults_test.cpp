// The agent when TWS is absent or fails while a handler waits for it, and the
// backend or the user ending things during that wait.
#include <gtest/gtest.h>

#include <string>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

using namespace e2e;

TEST(TwsFaults, TwsNotListening) {
  AgentSession session;
  // The link attempt itself fails.
  session.expect_unanswered(kConnect);
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})", 20s), R"({"error": "Not connected to TWS"})");
  session.expect_clean_interrupt(false);
}

TEST(TwsFaults, LinkDroppedWhileARequestWaitsFailsItAndALaterConnectWorks) {
  Simulator sim(7497, {"--drop-on", "reqAccountSummary"});
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  // The request fails instead of hanging.
  session.expect_unanswered(R"({"action": "get_account_summary"})");
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})"), R"({"error": "Not connected to TWS"})");
  // Client id 1 is free again at the simulator: the old socket is gone.
  EXPECT_EQ(session.ask(kConnect), kConnected);
  EXPECT_EQ(session.ask(R"({"action": "get_positions"})").value_or("").rfind(R"({"type": "positions", "data": [)", 0), 0u);
  session.expect_clean_interrupt(true);
}

TEST(TwsFaults, MalformedFrameUnlinksTheClient) {
  Simulator sim(7497, {"--malformed", "reqAccountSummary"});
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  session.expect_unanswered(R"({"action": "get_account_summary"})");
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})"), R"({"error": "Not connected to TWS"})");
  session.expect_clean_interrupt(false);
}

TEST(TwsFaults, InterruptWhileAHandlerWaitsEndsInOrder) {
  Simulator sim(7497, {"--ignore", "reqAccountSummary"});
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  ASSERT_TRUE(session.backend.send(R"({"action": "get_account_summary"})"));
  ASSERT_TRUE(session.agent.wait_for_line("⚙️ Running account summary", 5s));
  ASSERT_EQ(sim.journal.wait_for("reqAccountSummary", 1, 5s).size(), 1u);
  session.expect_clean_interrupt(true);
}

TEST(TwsFaults, BackendClosingWhileAHandlerWaitsLeadsToReconnect) {
  Simulator sim(7497, {"--delay", "reqAccountSummary:2000"});
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  ASSERT_TRUE(session.backend.send(R"({"action": "get_account_summary"})"));
  ASSERT_EQ(sim.journal.wait_for("reqAccountSummary", 1, 5s).size(), 1u);
  ASSERT_TRUE(session.backend.close(5s));
  // The handler finishes, its reply has nowhere to go, and the agent dials again.
  EXPECT_TRUE(session.agent.wait_for_line(std::string(line::reconnecting), 15s));
  EXPECT_TRUE(session.backend.wait_for_links(2, 10s));
  // TWS stayed linked through it.
  EXPECT_EQ(session.ask(kConnect), R"({"status": "Already connected to TWS"})");
  session.expect_clean_interrupt(true);
}

}  // namespace
}  // namespace tws_e2e
