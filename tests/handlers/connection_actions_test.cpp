/*
 * Runs broker::connect_ibkr and broker::disconnect against a FakeBroker that records each connect
 * call's host, port and clientId, counts disconnects, and, through connect_links, decides whether
 * an attempt leaves it linked. The tests check the port chosen for each mode value, the shortcut
 * when already linked, failures that are replied versus thrown, and that disconnect always
 * unlinks. The fake starts linked, so tests that need an attempt clear connected first.
 */
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "agent/broker/connection_actions.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace {

using testing_support::FakeBroker;
using testing_support::printed_by;
using testing_support::reply_text;
namespace json = boost::json;

struct PortCase {
  const char* payload;
  int port;
};

class ConnectPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(ConnectPort, LinksToTheModesPortOnLoopbackAsClientOne) {
  FakeBroker ib;
  ib.connected = false;
  const json::value payload = json::parse(GetParam().payload);
  std::string reply;
  const std::string out = printed_by([&] { reply = reply_text([&] { return broker::connect_ibkr(ib, payload); }); });

  EXPECT_EQ(reply, R"({"status": "Connected to IBKR"})");
  EXPECT_EQ(out, "⚙️ Connecting to TWS...\n");
  ASSERT_EQ(ib.connects.size(), 1u);
  EXPECT_EQ(ib.connects[0].host, "127.0.0.1");
  EXPECT_EQ(ib.connects[0].port, GetParam().port);
  EXPECT_EQ(ib.connects[0].clientId, 1);
}

// Only the exact string "live" selects 7496. "LIVE", " live", null, a number, a boolean or no mode
// at all all give 7497.
INSTANTIATE_TEST_SUITE_P(Modes, ConnectPort,
                         ::testing::Values(PortCase{"{}", 7497}, PortCase{R"({"mode": "paper"})", 7497},
                                           PortCase{R"({"mode": "live"})", 7496}, PortCase{R"({"mode": "LIVE"})", 7497},
                                           PortCase{R"({"mode": " live"})", 7497}, PortCase{R"({"mode": null})", 7497},
                                           PortCase{R"({"mode": 7496})", 7497}, PortCase{R"({"mode": true})", 7497}));

TEST(ConnectIbkr, AlreadyLinkedMakesNoNewAttemptWhateverTheMode) {
  // With a link already up, even a null or array payload gets the "already connected" reply, so
  // the mode is not read at all.
  for (const char* text : {"{}", R"({"mode": "live"})", "null", "[1]"}) {
    FakeBroker ib;
    const json::value payload = json::parse(text);
    std::string reply;
    const std::string out = printed_by([&] { reply = reply_text([&] { return broker::connect_ibkr(ib, payload); }); });
    EXPECT_EQ(reply, R"({"status": "Already connected to TWS"})") << text;
    EXPECT_EQ(out, "⚙️ Connecting to TWS...\n") << text;
    EXPECT_TRUE(ib.connects.empty()) << text;
  }
}

// With connect_links false the fake stays unlinked after one attempt, which gives an error reply
// rather than a throw.
TEST(ConnectIbkr, AttemptThatLeavesTheClientUnlinkedIsAFailureReply) {
  FakeBroker ib;
  ib.connected = false;
  ib.connect_links = false;
  const json::value payload = json::object{};
  EXPECT_EQ(reply_text([&] { return broker::connect_ibkr(ib, payload); }), R"({"error": "Failed to connect to TWS"})");
  EXPECT_EQ(ib.connects.size(), 1u);
}

TEST(ConnectIbkr, RaisedFailurePropagates) {
  FakeBroker ib;
  ib.connected = false;
  ib.fail("connect", "Connection refused");
  const json::value payload = json::object{};
  EXPECT_THROW(reply_text([&] { return broker::connect_ibkr(ib, payload); }), std::runtime_error);
}

// Without a link, a mode that is an array or object, or a payload that is not an object, throws
// before any connect call. The same null payload is accepted when already linked.
TEST(ConnectIbkr, ModeThatCannotBeLookedUpFailsBeforeAnyAttempt) {
  for (const char* text : {R"({"mode": ["live"]})", R"({"mode": {"live": 1}})", "null", "[]", "\"live\""}) {
    FakeBroker ib;
    ib.connected = false;
    const json::value payload = json::parse(text);
    EXPECT_ANY_THROW(reply_text([&] { return broker::connect_ibkr(ib, payload); })) << text;
    EXPECT_TRUE(ib.connects.empty()) << text;
  }
}

// disconnect is called exactly once whatever the link state, and leaves connected false.
TEST(Disconnect, UnlinksWithoutTestingTheLinkFirst) {
  for (bool linked : {true, false}) {
    FakeBroker ib;
    ib.connected = linked;
    const json::value payload = nullptr;
    std::string reply;
    const std::string out = printed_by([&] { reply = reply_text([&] { return broker::disconnect(ib, payload); }); });
    EXPECT_EQ(reply, R"({"status": "Disconnected from TWS"})");
    EXPECT_EQ(out, "⚙️ Disconnecting from TWS...\n");
    EXPECT_EQ(ib.disconnects, 1);
    EXPECT_FALSE(ib.connected);
  }
}

// Since a default fake starts linked, this reply shows that disconnect cleared the link and a
// fresh attempt was made.
TEST(Disconnect, ThenConnectLinksAfresh) {
  FakeBroker ib;
  const json::value payload = json::object{};
  reply_text([&] { return broker::disconnect(ib, payload); });
  EXPECT_EQ(reply_text([&] { return broker::connect_ibkr(ib, payload); }), R"({"status": "Connected to IBKR"})");
  EXPECT_EQ(ib.connects.size(), 1u);
}

}  // namespace
