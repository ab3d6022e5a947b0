// get_historical_data: the bar request sent to TWS and the rows of the reply.
#include <gtest/gtest.h>

#include <limits>

#include "agent/market/historical_bars.hpp"
#include "fake_broker.hpp"
#include "handler_runs.hpp"

namespace market_tests {
namespace {

// Renders an optional request field the way the table writes it: the text in double quotes, or
// null when the field is unset.
std::string shown(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "null"; }

// duration and bar_size hold the expected fields already in the form shown produces, so "null"
// means the field was left unset.
struct RequestCase {
  const char* payload;
  const char* duration;  // as sent, quoted, or null
  const char* bar_size;
};

class BarRequests : public ::testing::TestWithParam<RequestCase> {};

// Besides span and size, every bar request has an empty end time, ADJUSTED_LAST, regular trading
// hours only, formatDate 1, and a contract with a nonzero conId, so the contract is resolved
// before the bars are asked for.
TEST_P(BarRequests, CarryTheSpanAndBarSizeAsTheRequestGaveThem) {
  testing_support::FakeBroker ib;
  const boost::json::value payload = json(GetParam().payload);
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_historical_data(ib, payload));
  ::testing::internal::GetCapturedStdout();

  ASSERT_TRUE(outcome.reply) << outcome.failure;
  ASSERT_EQ(ib.bar_requests.size(), 1u);
  const auto& [contract, request] = ib.bar_requests[0];
  EXPECT_EQ(contract.symbol, "AAPL");
  EXPECT_NE(contract.conId, 0) << "bars are asked for the resolved contract";
  EXPECT_EQ(request.endDateTime, "");
  EXPECT_EQ(shown(request.durationStr), GetParam().duration);
  EXPECT_EQ(shown(request.barSizeSetting), GetParam().bar_size);
  EXPECT_EQ(request.whatToShow, "ADJUSTED_LAST");
  EXPECT_TRUE(request.useRTH);
  EXPECT_EQ(request.formatDate, 1);
}

// A missing member gives the defaults "30 D" and "30 mins"; an explicit null leaves the field
// unset; an empty string or a size TWS would reject goes through unchanged; a number or a bool is
// sent as its written form, so 30 becomes "30" and true becomes "true".
INSTANTIATE_TEST_SUITE_P(
    Members, BarRequests,
    ::testing::Values(RequestCase{R"({"symbol": "AAPL"})", R"("30 D")", R"("30 mins")"},
                      RequestCase{R"({"symbol": "AAPL", "duration": "1 Y", "candle_size": "1 day"})", R"("1 Y")",
                                  R"("1 day")"},
                      RequestCase{R"({"symbol": "AAPL", "duration": null})", "null", R"("30 mins")"},
                      RequestCase{R"({"symbol": "AAPL", "candle_size": null})", R"("30 D")", "null"},
                      RequestCase{R"({"symbol": "AAPL", "duration": "", "candle_size": "5 mins"})", R"("")",
                                  R"("5 mins")"},
                      RequestCase{R"({"symbol": "AAPL", "duration": "2 W", "candle_size": "bad size"})", R"("2 W")",
                                  R"("bad size")"},
                      // Not tested here: whatever the request carries goes to TWS as written.
                      RequestCase{R"({"symbol": "AAPL", "duration": 30, "candle_size": true})", R"("30")",
                                  R"("true")"}));

// An array or an object has no written form, so the handler throws; the lookup line is already
// printed, showing the conversion comes after the contract is found, and no bars are requested.
TEST(BarRequests, SpansAndSizesWithNoWrittenFormFailAfterTheContractIsFound) {
  for (const char* payload : {R"({"symbol": "AAPL", "duration": ["1 Y"]})", R"({"symbol": "AAPL", "candle_size": {"m": 5}})"}) {
    testing_support::FakeBroker ib;
    const boost::json::value request = json(payload);
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run_one(market::get_historical_data(ib, request));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(outcome.reply) << payload;
    EXPECT_NE(outcome.failure.find(": expected a text or a number, got "), std::string::npos) << outcome.failure;
    EXPECT_NE(out.find("🔍 Finding contract for AAPL..."), std::string::npos) << out;
    EXPECT_TRUE(ib.bar_requests.empty()) << "no bars are asked for " << payload;
  }
}

// Builds a bar in the order date, open, high, low, close, volume.
broker::HistoricalBar bar(std::string date, double open, double high, double low, double close, double volume) {
  return broker::HistoricalBar{std::move(date), open, high, low, close, volume};
}

TEST(BarRows, KeepTheBrokersValuesAndOrder) {
  testing_support::FakeBroker ib;
  // The values test the writer, not the handler: 123.455 is not rounded, 1e-7 and 1e16 come out in
  // exponent form, -0.0 keeps its sign, whole numbers gain .0, and date text of any shape passes
  // through unchanged.
  ib.bars = {bar("2026-12-15", 123.456, 124.0, 122.125, 123.455, 1234567),
             bar("2026-12-16 09:30:00-05:00", 0.1, 1e-7, 2.675, 1e16, 0.5),
             bar("20261216 10:00:00 US/Eastern", -0.0, 5, 5, 5, 0)};
  const boost::json::value payload = json(R"({"symbol": "AAPL"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_historical_data(ib, payload));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.text(),
            R"({"type": "historical", "symbol": "AAPL", "data": [)"
            R"({"date": "2026-12-15", "open": 123.456, "high": 124.0, "low": 122.125, "close": 123.455, )"
            R"("volume": 1234567.0}, )"
            R"({"date": "2026-12-16 09:30:00-05:00", "open": 0.1, "high": 1e-07, "low": 2.675, "close": 1e+16, )"
            R"("volume": 0.5}, )"
            R"({"date": "20261216 10:00:00 US/Eastern", "open": -0.0, "high": 5.0, "low": 5.0, "close": 5.0, )"
            R"("volume": 0.0}]})");
}

// reply is the exact expected text; the "unknown" case is picked out by its what label rather than
// by a flag.
struct ReplyCase {
  const char* what;
  const char* payload;
  bool resolved_elsewhere;  // TWS knows the symbol only through its matching-symbols search
  const char* reply;
};

TEST(BarReplies, NameTheRequestedSymbolOrPassResolutionErrorsOn) {
  const ReplyCase cases[] = {
      {"no bars", R"({"symbol": "AAPL"})", false, R"({"type": "historical", "symbol": "AAPL", "data": []})"},
      {"other spelling", R"({"symbol": "BRK.B"})", true, R"({"type": "historical", "symbol": "BRK.B", "data": []})"},
      {"null symbol", R"({"symbol": null})", false, R"({"type": "historical", "symbol": null, "data": []})"},
      {"unknown", R"({"symbol": "ZZZZ"})", false, R"({"error": "No contract found for ZZZZ"})"},
  };
  for (const ReplyCase& c : cases) {
    testing_support::FakeBroker ib;
    const bool unknown = std::string(c.what) == "unknown";
    // An empty qualify answer makes direct resolution fail; with a match set, the handler falls
    // back to the symbol search and asks bars for "BRK B", while the reply still names the
    // requested "BRK.B"; without a match, "unknown" gets the no-contract error instead.
    if (c.resolved_elsewhere || unknown) ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
    if (c.resolved_elsewhere) {
      broker::SymbolMatch match;
      match.contract.symbol = "BRK B";
      match.contract.secType = "STK";
      match.contract.currency = "USD";
      match.contract.primaryExchange = "NYSE";
      ib.matches = {match};
    }
    const boost::json::value payload = json(c.payload);
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run_one(market::get_historical_data(ib, payload));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.text(), c.reply) << c.what;
    // Only the unknown symbol stops before the bar request; a null symbol still asks for bars and
    // answers with an empty list.
    EXPECT_EQ(ib.bar_requests.size(), unknown ? 0u : 1u) << c.what;
    if (c.resolved_elsewhere) {
      ASSERT_EQ(ib.bar_requests.size(), 1u);
      EXPECT_EQ(ib.bar_requests[0].first.symbol, "BRK B");
    }
  }
}

// A payload with no symbol member still sends one bar request, and the handler then throws a
// message naming symbol instead of replying.
TEST(BarReplies, WithoutSymbolMemberFailAfterTheBars) {
  testing_support::FakeBroker ib;
  ib.bars = {bar("2026-12-15", 1, 2, 0.5, 1.5, 100)};
  const boost::json::value payload = json(R"({"sec_type": "STK"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_historical_data(ib, payload));
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(outcome.reply);
  EXPECT_NE(outcome.failure.find("symbol"), std::string::npos) << outcome.failure;
  EXPECT_EQ(ib.bar_requests.size(), 1u);
}

// Without TWS only the getting line is printed: the lookup line and every broker call are skipped.
TEST(BarReplies, WithoutTwsAnswerNotConnectedAfterTheLine) {
  testing_support::FakeBroker ib;
  ib.connected = false;
  const boost::json::value payload = json(R"({"symbol": "AAPL"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_historical_data(ib, payload));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "⚙️ Getting historical data for AAPL\n");
  EXPECT_EQ(outcome.text(), R"({"error": "Not connected to TWS"})");
  EXPECT_TRUE(ib.calls.empty());
}

TEST(BarReplies, FailedBarRequestLeavesNoReply) {
  testing_support::FakeBroker ib;
  // The bar request's exception ends the handler after the lookup line, so the outcome carries the
  // failure text and no reply.
  ib.fail("requestHistoricalBars", "HMDS query returned no data");
  const boost::json::value payload = json(R"({"symbol": "AAPL"})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::get_historical_data(ib, payload));
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(outcome.text(), "failed: HMDS query returned no data");
  EXPECT_EQ(printed, "⚙️ Getting historical data for AAPL\n🔍 Finding contract for AAPL...\n");
}

}  // namespace
}  // namespace market_tests
