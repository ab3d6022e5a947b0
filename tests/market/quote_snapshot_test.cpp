// get_market_data: one subscription, two seconds of ticks, five rounded values,
// the subscription ended before the reply. Cases run side by side to pay the pause once.
#include <gtest/gtest.h>

#include <deque>

#include "agent/market/quote_snapshot.hpp"
#include "fake_broker.hpp"
#include "handler_runs.hpp"
#include "market_fixtures.hpp"

namespace market_tests {
namespace {

using Work = std::vector<boost::asio::awaitable<boost::json::value>>;

// One handler run: held is put into the fake's quotes before the run, unless ticks_during_pause,
// when tick_during_pause writes it 300 ms into the pause instead; linked sets whether the fake
// reports a TWS connection.
struct QuoteCase {
  const char* what;
  const char* payload;
  broker::LiveQuote held;       // what the client holds when the subscription opens
  bool ticks_during_pause;      // the same values arrive only while the handler pauses
  bool linked;
  const char* data;             // the reply's "data" members after "symbol"
};

TEST(QuoteSnapshot, ReportsTheRoundedValuesHeldAfterThePause) {
  // A missing last, or one outside bid to ask, is replaced by the midpoint, so 60 against 50 and
  // 50.5 gives 50.25; rounding goes by the exact binary value, so 2.675 gives 2.67 and 0.135 gives
  // 0.14. The unlinked fake is still answered in full.
  const QuoteCase cases[] = {
      {"full quote", R"({"symbol": "AAPL"})", quote(123.47, 2.675, 1000, 123.456, 123.5), false, true,
       R"("last": 123.47, "bid": 123.46, "ask": 123.5, "close": 2.67, "volume": 1000.0)"},
      {"ties to even", R"({"symbol": "AAPL"})", quote(broker::NaN, 0.135, 1234.5, 0.125, 0.375), false, true,
       R"("last": 0.25, "bid": 0.12, "ask": 0.38, "close": 0.14, "volume": 1234.5)"},
      {"no ticks", R"({"symbol": "AAPL"})", broker::LiveQuote{}, false, true,
       R"("last": null, "bid": null, "ask": null, "close": null, "volume": null)"},
      {"ticks while pausing", R"({"symbol": "AAPL"})", quote(50.004, 49.5, 10, 50, 50.01), true, true,
       R"("last": 50.0, "bid": 50.0, "ask": 50.01, "close": 49.5, "volume": 10.0)"},
      {"last outside the spread", R"({"symbol": "AAPL"})", quote(60, 55, broker::NaN, 50, 50.5), false, true,
       R"("last": 50.25, "bid": 50.0, "ask": 50.5, "close": 55.0, "volume": null)"},
      {"TWS not linked", R"({"symbol": "AAPL"})", quote(10, 9), false, false,
       R"("last": 10.0, "bid": null, "ask": null, "close": 9.0, "volume": null)"},
  };
  // A deque keeps each fake at a fixed address as more are added, since the handler coroutines
  // hold references to them.
  std::deque<testing_support::FakeBroker> brokers;
  std::vector<boost::json::value> payloads;
  for (const QuoteCase& c : cases) {
    auto& ib = brokers.emplace_back();
    ib.connected = c.linked;
    if (!c.ticks_during_pause) ib.quotes["AAPL"] = c.held;
    payloads.push_back(json(c.payload));
  }
  // The work list is built only after both containers are full, so no later growth moves what the
  // coroutines refer to.
  Work work;
  for (std::size_t i = 0; i < brokers.size(); ++i) {
    work.push_back(market::get_market_data(brokers[i], payloads[i]));
    // The tick writer targets subscription 0 of the same fake and is queued right after its
    // handler, so it takes the next outcome slot.
    if (cases[i].ticks_during_pause) work.push_back(tick_during_pause(brokers[i], 0, cases[i].held));
  }

  ::testing::internal::CaptureStdout();
  const auto outcomes = run_all(std::move(work));
  ::testing::internal::GetCapturedStdout();

  std::size_t next = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const QuoteCase& c = cases[i];
    EXPECT_EQ(outcomes[next].text(), std::string(R"({"type": "quote", "data": {"symbol": "AAPL", )") + c.data + "}}")
        << c.what;
    // Skips the tick writer's slot, whose outcome is not a quote.
    next += c.ticks_during_pause ? 2 : 1;
    const auto& ib = brokers[i];
    // Every case resolves, subscribes once and cancels before replying, and the cancel names the
    // nonzero conId of the subscription it ends.
    EXPECT_EQ(ib.calls, (std::vector<std::string>{"qualifyContract", "reqMktData", "cancelMktData"})) << c.what;
    ASSERT_EQ(ib.market_data_cancels.size(), 1u) << c.what;
    EXPECT_EQ(ib.market_data_cancels[0].conId, ib.live_quotes[0]->contract.conId) << c.what;
    EXPECT_NE(ib.market_data_cancels[0].conId, 0) << c.what;
  }
}

TEST(QuoteSnapshot, NamesTheRequestedSymbolAndPrintsItsLine) {
  testing_support::FakeBroker ib;
  // Direct resolution fails, so the quote comes from the match "BRK B", subscribed with the
  // match's primary exchange NYSE as its exchange, while the printed lines and the reply keep the
  // requested "BRK.B".
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  broker::SymbolMatch match;
  match.contract.symbol = "BRK B";
  match.contract.secType = "STK";
  match.contract.currency = "USD";
  match.contract.primaryExchange = "NYSE";
  ib.matches = {match};
  ib.quotes["BRK B"] = quote(480.123, 470);
  const boost::json::value payload = json(R"({"symbol": "BRK.B"})");

  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_market_data(ib, payload));
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(printed, "💲 Fetching quote for BRK.B...\n🔍 Finding contract for BRK.B...\n");
  EXPECT_EQ(outcome.text(), R"({"type": "quote", "data": {"symbol": "BRK.B", "last": 480.12, "bid": null, )"
                            R"("ask": null, "close": 470.0, "volume": null}})");
  ASSERT_EQ(ib.live_quotes.size(), 1u);
  EXPECT_EQ(ib.live_quotes[0]->contract.symbol, "BRK B");
  EXPECT_EQ(ib.live_quotes[0]->contract.exchange, "NYSE");
}

// An unresolved symbol is answered with an error, with no subscription opened and none cancelled.
TEST(QuoteSnapshot, UnknownInstrumentIsAnsweredWithoutSubscribing) {
  testing_support::FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  const boost::json::value payload = json(R"({"symbol": "ZZZZ", "exchange": "NYSE"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_market_data(ib, payload));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.text(), R"({"error": "No contract found for ZZZZ"})");
  EXPECT_TRUE(ib.live_quotes.empty());
  EXPECT_TRUE(ib.market_data_cancels.empty());
}

TEST(QuoteSnapshot, FailedSubscriptionLeavesNoReply) {
  testing_support::FakeBroker ib;
  // The exception ends the handler before any subscription is held, so nothing is cancelled and
  // there is no reply.
  ib.fail("reqMktData", "not connected");
  const boost::json::value payload = json(R"({"symbol": "AAPL"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_market_data(ib, payload));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.text(), "failed: not connected");
  EXPECT_TRUE(ib.market_data_cancels.empty());
}

}  // namespace
}  // namespace market_tests
