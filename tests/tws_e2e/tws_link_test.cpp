// connect_ibkr and disconnect with the real agent, the real TWS client and
// tws-sim: the ports of the two modes, the link kept and dropped, and the
// agent's answers while TWS misbehaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

using namespace e2e;

// One connect request together with the port the simulator listens on; the agent links only if it
// dials that port. The name labels the test instance.
struct ModeCase {
  const char* name;
  std::string request;
  unsigned short simulatorPort;
};

class ConnectMode : public ::testing::TestWithParam<ModeCase> {};

// Beyond the reply, the journal must show one startApi with client id 1 and an accepted handshake.
TEST_P(ConnectMode, LinksToThePortOfTheModeWithClientIdOne) {
  const auto& c = GetParam();
  Simulator sim(c.simulatorPort);
  AgentSession session;
  EXPECT_EQ(session.ask(c.request), kConnected);
  const auto start = sim.journal.wait_for("startApi", 1, 5s);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].at("clientId").as_int64(), 1);
  EXPECT_TRUE(sim.journal.of("handshake").at(0).at("accepted").as_bool());
  session.expect_clean_interrupt(true);
}

// A missing payload, a null mode and the upper-case "LIVE" all reach the paper port 7497; only
// lower-case "live" dials 7496.
INSTANTIATE_TEST_SUITE_P(
    TwsLink, ConnectMode,
    ::testing::Values(ModeCase{"NoPayloadIsPaper", kConnect, 7497},
                      ModeCase{"Paper", R"({"action": "connect_ibkr", "payload": {"mode": "paper"}})", 7497},
                      ModeCase{"Live", kConnectLive, 7496},
                      ModeCase{"CapitalLiveIsPaper", R"({"action": "connect_ibkr", "payload": {"mode": "LIVE"}})", 7497},
                      ModeCase{"NullModeIsPaper", R"({"action": "connect_ibkr", "payload": {"mode": null}})", 7497}),
    [](const auto& info) { return std::string(info.param.name); });

// A second connect, whichever mode it asks for, is answered without a new handshake, so the
// simulator has seen exactly one.
TEST(TwsLink, AlreadyConnectedMakesNoSecondLinkWhateverTheMode) {
  Simulator sim(7497);
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  EXPECT_EQ(session.ask(kConnectLive), R"({"status": "Already connected to TWS"})");
  EXPECT_EQ(session.ask(kConnect), R"({"status": "Already connected to TWS"})");
  EXPECT_EQ(sim.journal.of("handshake").size(), 1u);
  session.expect_clean_interrupt(true);
}

// Disconnect answers the same when already unlinked. The final interrupt passes false because no
// TWS link remains, so no disconnection line may follow shutting down.
TEST(TwsLink, DisconnectUnlinksAndAConnectLinksAfresh) {
  Simulator sim(7497);
  AgentSession session;
  ASSERT_EQ(session.ask(kConnect), kConnected);
  EXPECT_EQ(session.ask(R"({"action": "disconnect"})"), R"({"status": "Disconnected from TWS"})");
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})"), R"({"error": "Not connected to TWS"})");
  // The simulator must have seen the first link end, or it would refuse client id 1.
  EXPECT_EQ(session.ask(kConnect), kConnected);
  EXPECT_EQ(sim.journal.wait_for("startApi", 2, 5s).size(), 2u);
  EXPECT_EQ(session.ask(R"({"action": "disconnect"})"), R"({"status": "Disconnected from TWS"})");
  EXPECT_EQ(session.ask(R"({"action": "disconnect"})"), R"({"status": "Disconnected from TWS"})");
  session.expect_clean_interrupt(false);
}

// With the simulator reporting version 170, the handshake fails. get_pnl gets 20 s because the
// agent is still redialling the backend after the failure.
TEST(TwsLink, OlderServerVersionIsRefused) {
  Simulator sim(7497, {"--version", "170"});
  AgentSession session;
  // The handshake fails the link attempt.
  session.expect_unanswered(kConnect);
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})", 20s), R"({"error": "Not connected to TWS"})");
  session.expect_clean_interrupt(false);
}

}  // namespace
}  // namespace tws_e2e
