// The real agent against a real TLS WebSocket backend: console lines and reply
// bytes exactly as the backend and a person at the console see them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "agent_harness.hpp"

namespace {

using namespace e2e;
using backend_console::BackendServer;
using backend_console::LinkEnd;

// Expected console lines come from the harness's line constants, so these checks follow any change
// of wording there.
const std::string kConnecting(line::connecting);
const std::string kConnected(line::connected);
const std::string kReconnecting(line::reconnecting);
const std::string kLinkClosed(line::link_closed);
// An interrupted agent ends with two lines: an empty line, then the shutting-down line. Callers
// ask for three lines and expect only these two, which also checks that nothing follows them.
const std::vector<std::string> kShutdownLines{"", std::string(line::shutting_down)};

// rfind starting at position 0 can only match at the start, so this tests for a prefix without
// searching the rest of the text.
bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool any_line_is(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The agent, started after the backend, once it has printed its banner and connected.
struct ConnectedAgent {
  // Members start in declaration order, so the backend is listening before the agent's first dial.
  // Swapping the two lines would put a refused dial where the connected line is expected.
  BackendServer backend{backend_options()};
  ChildProcess agent = start_agent();

  ConnectedAgent() {
    auto expected = banner_lines();
    expected.push_back(kConnecting);
    expected.push_back(kConnected);
    // The banner, the dialling line and the connected line must all arrive within ten seconds, in
    // this order.
    EXPECT_EQ(agent.next_lines(expected.size(), 10s), expected);
    // Confirms the link from the backend's side as well as from the agent's console.
    EXPECT_TRUE(backend.wait_for_link(5s));
  }

  // Interrupts the agent and checks the orderly end of an agent with TWS unlinked.
  void expect_clean_interrupt() {
    agent.interrupt();
    // An interrupted agent exits with status 0, not with a signal status.
    EXPECT_EQ(agent.wait_for_exit(10s), 0);
    EXPECT_EQ(agent.next_lines(3, 2s), kShutdownLines);
  }
};

TEST(AgentStart, PrintsBannerConnectsAndClosesTheLinkWhenInterrupted) {
  ConnectedAgent session;
  // One opened link shows the first dial succeeded without a retry.
  EXPECT_EQ(session.backend.links_opened(), 1);
  session.expect_clean_interrupt();
  // The backend saw a WebSocket close, not a dropped connection.
  EXPECT_EQ(session.backend.wait_for_link_end(5s), LinkEnd::agent_closed);
}

// One request sent by the backend, the handler's own console lines, and the exact reply bytes
// expected back.
struct RequestCase {
  const char* name;
  std::string request;
  std::vector<std::string> handler_lines;  // lines between the received and the sending line
  std::string reply;
};

class AnsweredRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(AnsweredRequest, IsLoggedAndAnsweredWithExactBytes) {
  const RequestCase& c = GetParam();
  ConnectedAgent session;
  ASSERT_TRUE(session.backend.send(c.request));
  EXPECT_EQ(session.backend.receive(10s), c.reply);

  // The agent logs the request as received, then any handler lines, then the reply exactly as
  // sent. The expected console text is therefore built from the same strings as the wire bytes.
  std::vector<std::string> expected{std::string(line::received_prefix) + c.request};
  expected.insert(expected.end(), c.handler_lines.begin(), c.handler_lines.end());
  expected.push_back(std::string(line::sending_prefix) + c.reply);
  EXPECT_EQ(session.agent.next_lines(expected.size(), 5s), expected);
  // Nothing else is sent: one request, one reply.
  EXPECT_EQ(session.backend.receive(300ms), std::nullopt);
  session.expect_clean_interrupt();
}

// Without TWS, positions and open orders answer empty lists. An action that is missing, not text,
// or in other letter case answers JSON null. Guarded handlers answer the not-connected error, most
// after printing their own line, but the scanner prints none.
INSTANTIATE_TEST_SUITE_P(
    TwsUnlinked, AnsweredRequest,
    testing::Values(
        RequestCase{"PositionsWithoutPayload", R"({"action": "get_positions"})", {},
                    R"({"type": "positions", "data": []})"},
        RequestCase{"OpenOrdersWithNullPayload", R"({"action": "get_open_orders", "payload": null})", {},
                    R"({"type": "open_orders", "data": []})"},
        RequestCase{"ActionInOtherLetterCase", R"({"action": "GET_POSITIONS"})", {}, "null"},
        RequestCase{"NoAction", R"({"payload": {}})", {}, "null"},
        RequestCase{"ActionThatIsNotText", R"({"action": 5})", {}, "null"},
        RequestCase{"PnlGuarded", R"({"action": "get_pnl"})", {"⚙️ Getting PnL..."},
                    R"({"error": "Not connected to TWS"})"},
        RequestCase{"HistoricalDataGuarded", R"({"action": "get_historical_data", "payload": {"symbol": "AAPL"}})",
                    {"⚙️ Getting historical data for AAPL"}, R"({"error": "Not connected to TWS"})"},
        RequestCase{"FundamentalsGuarded", R"({"action": "get_fundamentals", "payload": {"symbol": "MSFT"}})",
                    {"⚙️ Getting fundamentals for MSFT"}, R"({"error": "Not connected to TWS"})"},
        RequestCase{"ScannerGuardedSilently", R"({"action": "scan_market", "payload": {"scan_code": "TOP_PERC_GAIN"}})",
                    {}, R"({"error": "Not connected to TWS"})"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

// Only the reply and its sending line are checked here; wait_for_line skips whatever the handler
// printed before it.
TEST(AgentRequests, PlaceOrderIsRefusedWithoutTws) {
  ConnectedAgent session;
  const std::string request =
      R"({"action": "place_order", "payload": {"symbol": "AAPL", "action": "BUY", "quantity": 10}})";
  ASSERT_TRUE(session.backend.send(request));
  EXPECT_EQ(session.backend.receive(10s), R"({"error": "Not connected to TWS"})");
  EXPECT_TRUE(session.agent.wait_for_line(std::string(line::sending_prefix) + R"({"error": "Not connected to TWS"})", 5s));
  session.expect_clean_interrupt();
}

// Both requests are sent back to back, so both are waiting when the agent reads the first. The
// replies must still come back in sending order.
TEST(AgentRequests, TwoRequestsSentTogetherAreAnsweredInOrder) {
  ConnectedAgent session;
  const std::string first = R"({"action": "get_open_orders"})";
  const std::string second = R"({"action": "get_positions"})";
  ASSERT_TRUE(session.backend.send(first));
  ASSERT_TRUE(session.backend.send(second));
  EXPECT_EQ(session.backend.receive(10s), R"({"type": "open_orders", "data": []})");
  EXPECT_EQ(session.backend.receive(10s), R"({"type": "positions", "data": []})");
  // The second request is read only after the first reply has gone out.
  const std::vector<std::string> expected{
      std::string(line::received_prefix) + first,
      std::string(line::sending_prefix) + R"({"type": "open_orders", "data": []})",
      std::string(line::received_prefix) + second,
      std::string(line::sending_prefix) + R"({"type": "positions", "data": []})",
  };
  EXPECT_EQ(session.agent.next_lines(expected.size(), 5s), expected);
  session.expect_clean_interrupt();
}

// Checks that after "🔁 Reconnecting in 5 seconds..." the agent dials again about five
// seconds later and connects to the backend once more.
void expect_reconnect_after_pause(ConnectedAgent& session, const OutputLine& reconnecting) {
  const auto dialling = session.agent.next_line(10s);
  ASSERT_TRUE(dialling);
  EXPECT_EQ(dialling->text, kConnecting);
  // The pause runs from the reconnecting line's timestamp to the next dialling line's. The 4900 to
  // 6500 ms window brackets five seconds with room for scheduling delay.
  const auto paused = dialling->at - reconnecting.at;
  EXPECT_GE(paused, 4900ms);
  EXPECT_LE(paused, 6500ms);
  EXPECT_EQ(session.agent.next_lines(1, 5s), std::vector<std::string>{kConnected});
  // The count of two includes the first link, so this confirms exactly one new link.
  EXPECT_TRUE(session.backend.wait_for_links(2, 5s));
}

// A message the agent cannot answer, and whether it is echoed as received before the failure.
struct BadMessageCase {
  const char* name;
  std::string message;
  bool printed;  // JSON that is not an object is still shown as received
};

class BadMessage : public testing::TestWithParam<BadMessageCase> {};

// The agent closes the link, echoes the message only when it is valid JSON, then prints one
// unexpected-error line and the reconnecting line. No reply is ever sent, even after the redial.
TEST_P(BadMessage, ClosesTheLinkUnansweredAndReconnects) {
  const BadMessageCase& c = GetParam();
  ConnectedAgent session;
  ASSERT_TRUE(session.backend.send(c.message));
  // The agent closes the link before it says why.
  EXPECT_EQ(session.backend.wait_for_link_end(5s), LinkEnd::agent_closed);

  if (c.printed) {
    EXPECT_EQ(session.agent.next_lines(1, 5s),
              std::vector<std::string>{std::string(line::received_prefix) + c.message});
  }
  const auto failure = session.agent.next_line(5s);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(starts_with(failure->text, line::unexpected_error_prefix)) << failure->text;
  // The reason after the prefix must not be empty.
  EXPECT_GT(failure->text.size(), line::unexpected_error_prefix.size());
  const auto reconnecting = session.agent.next_line(5s);
  ASSERT_TRUE(reconnecting);
  EXPECT_EQ(reconnecting->text, kReconnecting);
  expect_reconnect_after_pause(session, *reconnecting);
  EXPECT_EQ(session.backend.receive(0ms), std::nullopt);
  session.expect_clean_interrupt();
}

// Texts that do not parse (plain words, nothing at all, an object followed by extra characters)
// are not echoed. Valid JSON that is not an object is echoed.
INSTANTIATE_TEST_SUITE_P(
    Unanswerable, BadMessage,
    testing::Values(BadMessageCase{"NotJson", "get_positions please", false},
                    BadMessageCase{"Empty", "", false},
                    BadMessageCase{"TrailingCharacters", R"({"action": "get_positions"} x)", false},
                    BadMessageCase{"List", "[1, 2]", true}, BadMessageCase{"Null", "null", true},
                    BadMessageCase{"Text", R"("get_positions")", true}),
    [](const testing::TestParamInfo<BadMessageCase>& info) { return info.param.name; });

// A WebSocket close from the backend while no request is pending prints the link-closed line. The
// same reconnect cycle as after a bad message then follows.
TEST(BackendLink, BackendClosingWhileIdleLeadsToReconnect) {
  ConnectedAgent session;
  ASSERT_TRUE(session.backend.close(5s));
  EXPECT_EQ(session.agent.next_lines(1, 5s), std::vector<std::string>{kLinkClosed});
  const auto reconnecting = session.agent.next_line(5s);
  ASSERT_TRUE(reconnecting);
  EXPECT_EQ(reconnecting->text, kReconnecting);
  expect_reconnect_after_pause(session, *reconnecting);
  // The new link works like the first.
  ASSERT_TRUE(session.backend.send(R"({"action": "get_positions"})"));
  EXPECT_EQ(session.backend.receive(10s), R"({"type": "positions", "data": []})");
  EXPECT_TRUE(session.agent.wait_for_line(std::string(line::sending_prefix) + R"({"type": "positions", "data": []})", 5s));
  session.expect_clean_interrupt();
}

// The agent up to its first dial, with the banner checked.
void expect_banner_and_dial(ChildProcess& agent) {
  auto expected = banner_lines();
  expected.push_back(kConnecting);
  EXPECT_EQ(agent.next_lines(expected.size(), 10s), expected);
}

// No BackendServer exists here, so every dial is refused. Each attempt prints the error and the
// reconnecting line, and the second dial gets ten seconds to cover the five-second pause.
TEST(BackendLink, UnreachableBackendIsRetriedEveryFiveSeconds) {
  ChildProcess agent = start_agent();
  expect_banner_and_dial(agent);
  const std::vector<std::string> attempt{"⚠️ Unexpected error: Connection refused", kReconnecting};
  EXPECT_EQ(agent.next_lines(2, 5s), attempt);
  const auto second_dial = agent.next_line(10s);
  ASSERT_TRUE(second_dial);
  EXPECT_EQ(second_dial->text, kConnecting);
  EXPECT_EQ(agent.next_lines(2, 5s), attempt);
  // No connected line appears anywhere in the output so far.
  EXPECT_FALSE(any_line_is(agent.lines(), kConnected));
}

// Interrupting during the pause exits with 0 and the shutdown lines, and output_closed shows that
// no further dialling line followed.
TEST(Interrupt, DuringTheFiveSecondWaitEndsWithoutAnotherAttempt) {
  ChildProcess agent = start_agent();
  expect_banner_and_dial(agent);
  ASSERT_TRUE(agent.wait_for_line(kReconnecting, 5s));
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(5s), 0);
  EXPECT_EQ(agent.next_lines(3, 2s), kShutdownLines);
  EXPECT_TRUE(agent.output_closed());
}

// A listener that the kernel completes TCP connections for but that never speaks:
// the agent stays in its TLS handshake.
class SilentListener {
 public:
  // Bound to loopback on the given port with a backlog of four, but never accepted from. The
  // kernel completes TCP handshakes while no TLS bytes are ever sent back.
  explicit SilentListener(unsigned short port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    const int on = 1;
    // SO_REUSEADDR lets the bind succeed while earlier connections on the port linger in
    // TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // True only when both bind and listen succeed; the test asserts this before starting the
    // agent.
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0;
  }
  ~SilentListener() { close(fd_); }
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

// With the silent listener on the backend port, the dial connects but the TLS handshake never
// completes. The interrupt must still end the agent within five seconds.
TEST(Interrupt, WhileConnectingEndsAtOnce) {
  SilentListener silent(backend_port());
  ASSERT_TRUE(silent.listening());
  ChildProcess agent = start_agent();
  expect_banner_and_dial(agent);
  // Give the agent time to reach its TLS handshake with the silent listener.
  EXPECT_EQ(agent.next_line(1s), std::nullopt);
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(5s), 0);
  EXPECT_EQ(agent.next_lines(3, 2s), kShutdownLines);
}

// Two interrupts back to back still give exit status 0 and the same shutdown lines as one.
TEST(Interrupt, SecondInterruptEndsTheAgentAsWell) {
  ConnectedAgent session;
  session.agent.interrupt();
  session.agent.interrupt();
  EXPECT_EQ(session.agent.wait_for_exit(5s), 0);
  EXPECT_EQ(session.agent.next_lines(3, 2s), kShutdownLines);
}

// The test name, the certificate selector passed to backend_options, and the reason expected after
// the unexpected-error prefix.
struct RefusedCertificateCase {
  const char* name;
  const char* certificate;
  const char* failure;
};

class RefusedCertificate : public testing::TestWithParam<RefusedCertificateCase> {};

// The agent rejects the certificate during TLS, so the failure and reconnecting lines follow the
// dial and the backend never counts an opened link.
TEST_P(RefusedCertificate, NeverConnects) {
  BackendServer backend(backend_options(GetParam().certificate));
  ChildProcess agent = start_agent();
  expect_banner_and_dial(agent);
  const std::vector<std::string> expected{std::string(line::unexpected_error_prefix) + GetParam().failure,
                                          kReconnecting};
  EXPECT_EQ(agent.next_lines(2, 10s), expected);
  EXPECT_FALSE(any_line_is(agent.lines(), kConnected));
  EXPECT_EQ(backend.links_opened(), 0);
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(5s), 0);
}

// A certificate for another host name fails the hostname check, and the untrusted one fails
// verification as self-signed.
INSTANTIATE_TEST_SUITE_P(Tls, RefusedCertificate,
                         testing::Values(RefusedCertificateCase{"OtherHostName", "other-host",
                                                                "certificate verify failed: hostname mismatch"},
                                         RefusedCertificateCase{"UntrustedAuthority", "untrusted",
                                                                "certificate verify failed: self-signed certificate"}),
                         [](const testing::TestParamInfo<RefusedCertificateCase>& info) { return info.param.name; });

}  // namespace
