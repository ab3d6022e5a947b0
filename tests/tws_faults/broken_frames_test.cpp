// A TWS that sends what no TWS sends, or stops halfway: a length prefix of 2 GB or
// just above the client's frame limit, a frame cut off in the middle, silence after
// the TCP connection or after the version. The link attempt or the request in work
// fails (no reply, the backend link is dialled again), the agent lets go of the
// socket instead of buffering or waiting forever, and links to a healthy TWS after.
#include <gtest/gtest.h>

#include <optional>

#include "fault_steps.hpp"
#include "scripted_tws.hpp"

namespace tws_faults {
namespace {

using tws_e2e::AgentSession;

struct BrokenTws {
  const char* name;
  Break how;
  int trigger;          // the request the break answers (0: the handshake breaks)
  bool linked_first;    // connect_ibkr succeeds before the failing request
  bool huge;            // a length prefix followed by a stream of filler
  // Linking gives up on a silent TWS after 10 s, a request after 60 s.
  std::chrono::seconds patience = 20s;
};

void PrintTo(const BrokenTws& c, std::ostream* os) { *os << c.name; }

class BrokenFrames : public ::testing::TestWithParam<BrokenTws> {};

TEST_P(BrokenFrames, FailThePendingWaitAndLetGoOfTheSocket) {
  const BrokenTws& c = GetParam();
  std::optional<ScriptedTws> tws(std::in_place, 7497, c.how, c.trigger);
  AgentSession session;
  const std::string failing = c.linked_first ? R"({"action": "get_account_summary"})" : tws_e2e::kConnect;
  if (c.linked_first) {
    ASSERT_EQ(session.ask(tws_e2e::kConnect), tws_e2e::kConnected);
  }
  const long memory_before = resident_kilobytes(session.agent.pid());

  expect_failure_path(session, failing, c.patience);
  EXPECT_TRUE(tws->broke(0ms)) << "the failure came before the break";
  // A client that kept the socket would leave TWS's side of it, and a half-read
  // frame, in place until the next connect.
  if (c.how != Break::cut_version_then_close && c.how != Break::cut_answer_then_close) {
    EXPECT_TRUE(tws->client_closed(5s)) << "the agent kept the broken socket open";
  }
  if (c.huge) {
    // Refused at the length prefix: no more than the socket buffers was taken in.
    EXPECT_LT(tws->filler_sent(), 64u << 20);
    EXPECT_LT(resident_kilobytes(session.agent.pid()) - memory_before, 32 * 1024);
  }
  // The link is gone for the handlers, and for the person at the console once it was up.
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})"), R"({"error": "Not connected to TWS"})");
  EXPECT_EQ(reported_link_loss(session), c.linked_first);

  tws.reset();
  tws_e2e::Simulator healthy(7497);
  expect_links_again(session);
  session.expect_clean_interrupt(true);
}

INSTANTIATE_TEST_SUITE_P(
    Tws, BrokenFrames,
    ::testing::Values(
        BrokenTws{"SilentAfterAccept", Break::silent_after_accept, 0, false, false},
        BrokenTws{"SilentAfterVersion", Break::silent_after_version, 0, false, false},
        BrokenTws{"HugeVersionFrame", Break::huge_version, 0, false, true},
        BrokenTws{"VersionCutThenClosed", Break::cut_version_then_close, 0, false, false},
        BrokenTws{"VersionCutThenSilent", Break::cut_version_then_silent, 0, false, false},
        BrokenTws{"PositionsEndCutThenSilent", Break::cut_answer_then_silent, kRequestPositions, false, false},
        BrokenTws{"FrameOverTheLimitDuringFirstSync", Break::over_limit_answer, kRequestPositions, false, true},
        BrokenTws{"HugeAnswerFrame", Break::huge_answer, kRequestAccountSummary, true, true},
        BrokenTws{"AnswerCutThenClosed", Break::cut_answer_then_close, kRequestAccountSummary, true, false},
        // Half a message and then silence: the request gives up after its minute,
        // and the link with it, since the rest would be misread as the next message.
        BrokenTws{"AnswerCutThenSilent", Break::cut_answer_then_silent, kRequestAccountSummary, true, false, 75s}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tws_faults
