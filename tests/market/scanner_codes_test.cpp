// Which scan the broker is asked for: the request's short words through the three
// code tables, the console line that shows the choice, and words that cannot be read.
#include <gtest/gtest.h>

#include "agent/market/scanner.hpp"
#include "agent/market/scan_subscription.hpp"
#include "fake_broker.hpp"
#include "handler_runs.hpp"

namespace market_tests {
namespace {

// The three codes expected in the subscription, which are also the three words of the console
// line.
struct CodesCase {
  const char* payload;
  const char* scan_code;
  const char* location;
  const char* instrument;
};

class ScannerCodes : public ::testing::TestWithParam<CodesCase> {};

// The cases show how the words are read. scan_type and market match in any case ("aCtIvE", "Nse").
// A word the tables lack falls back to TOP_PERC_GAIN or STK.US.MAJOR without failing; this covers
// " losers" with its leading blank, "", and "EU" (only "Europe" is known). The instrument follows
// the chosen location, so "india" and "Nse" share STK.HK.NSE and STOCK.HK.
TEST_P(ScannerCodes, PicksTheBrokersCodesAndShowsThem) {
  const CodesCase& c = GetParam();
  testing_support::FakeBroker ib;
  const boost::json::value payload = json(c.payload);

  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::run_scanner(ib, payload));
  // The captured line is kept here, unlike in the filter tests, because it is what is checked.
  const std::string printed = ::testing::internal::GetCapturedStdout();

  ASSERT_EQ(outcome.text(), R"({"type": "scanner", "data": []})");
  ASSERT_EQ(ib.scanner_requests.size(), 1u);
  const broker::ScannerSubscription& sent = ib.scanner_requests[0].first;
  EXPECT_EQ(sent.scanCode, c.scan_code);
  EXPECT_EQ(sent.locationCode, c.location);
  EXPECT_EQ(sent.instrument, c.instrument);
  // num_results does not set the subscription's row count; it stays at the default of a
  // default-built subscription.
  EXPECT_EQ(sent.numberOfRows, broker::ScannerSubscription{}.numberOfRows);
  // There are two blanks after "DEBUG:" and single blanks between the codes.
  EXPECT_EQ(printed, std::string("DEBUG:  ") + c.scan_code + " " + c.location + " " + c.instrument + "\n");
}

// Every case takes no rows, so none of them pauses.
INSTANTIATE_TEST_SUITE_P(
    Words, ScannerCodes,
    ::testing::Values(
        CodesCase{R"({"num_results": 0})", "TOP_PERC_GAIN", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": "Losers"})", "TOP_PERC_LOSE", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": "VOLUME"})", "HOT_BY_VOLUME", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": "aCtIvE"})", "MOST_ACTIVE", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": "trades"})", "HOT_BY_TRADES", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": "top_gainers"})", "TOP_PERC_GAIN", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": " losers"})", "TOP_PERC_GAIN", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "scan_type": ""})", "TOP_PERC_GAIN", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "market": "india"})", "TOP_PERC_GAIN", "STK.HK.NSE", "STOCK.HK"},
        CodesCase{R"({"num_results": 0, "market": "Nse"})", "TOP_PERC_GAIN", "STK.HK.NSE", "STOCK.HK"},
        CodesCase{R"({"num_results": 0, "market": "japan"})", "TOP_PERC_GAIN", "STK.HK.TSE_JPN", "STOCK.HK"},
        CodesCase{R"({"num_results": 0, "market": "hk"})", "TOP_PERC_GAIN", "STK.HK", "STOCK.HK"},
        CodesCase{R"({"num_results": 0, "market": "Europe"})", "TOP_PERC_GAIN", "STK.EU", "STOCK.EU"},
        CodesCase{R"({"num_results": 0, "market": "EU"})", "TOP_PERC_GAIN", "STK.US.MAJOR", "STK"},
        CodesCase{R"({"num_results": 0, "market": "us", "scan_type": "Active"})", "MOST_ACTIVE", "STK.US.MAJOR",
                  "STK"},
        CodesCase{R"({"num_results": 0, "market": "japan", "scan_type": "losers"})", "TOP_PERC_LOSE",
                  "STK.HK.TSE_JPN", "STOCK.HK"}));

// An unknown market word ends at a location whose instrument is "STK", and a location missing from
// INSTRUMENT_MAP, such as "STK.NASDAQ", also gives "STK". Adding a location therefore needs an
// INSTRUMENT_MAP entry, or its scans quietly use STK.
TEST(ScannerTables, EveryLocationHasAnInstrument) {
  for (const auto& [market, location] : market::LOCATION_MAP)
    EXPECT_TRUE(market::INSTRUMENT_MAP.contains(location)) << market;
  EXPECT_EQ(market::instrument_for(market::location_for("nowhere")), "STK");
  EXPECT_EQ(market::instrument_for("STK.NASDAQ"), "STK");
}

// Six market words share five locations, because india and Nse both lead to STK.HK.NSE. Adding a
// word means changing these sizes too.
TEST(ScannerTables, HoldExactlyTheKnownWords) {
  EXPECT_EQ(market::SCAN_CODE_MAP.size(), 5u);
  EXPECT_EQ(market::LOCATION_MAP.size(), 6u);
  EXPECT_EQ(market::INSTRUMENT_MAP.size(), 5u);
  // Keys are stored in their converted case: the other case is not a key.
  EXPECT_FALSE(market::SCAN_CODE_MAP.contains("Gainers"));
  EXPECT_FALSE(market::LOCATION_MAP.contains("us"));
}

// Unlike the filters, where null means empty, a scan_type or market that is null, a number, an
// array or a boolean stops the run before any broker call.
TEST(ScannerWords, ThatAreNotTextFailBeforeAnythingIsAsked) {
  for (const char* payload : {R"({"scan_type": null})", R"({"scan_type": 3})", R"({"market": null})",
                              R"({"market": ["US"]})", R"({"market": true})"}) {
    testing_support::FakeBroker ib;
    const boost::json::value request = json(payload);
    const Outcome outcome = run_one(market::run_scanner(ib, request));
    EXPECT_FALSE(outcome.reply) << payload;
    EXPECT_NE(outcome.failure.find(": expected a text, got "), std::string::npos) << payload << ": " << outcome.failure;
    EXPECT_TRUE(ib.calls.empty()) << payload;
  }
}

// The connection is checked before the payload is read. The payload here would fail under the test
// above, yet the answer is the not-connected error, with nothing printed and no broker call.
TEST(Scanner, WithoutTwsAnswersNotConnectedAndPrintsNothing) {
  testing_support::FakeBroker ib;
  ib.connected = false;
  const boost::json::value payload = json(R"({"scan_type": null})");
  ::testing::internal::CaptureStdout();
  const Outcome outcome = run_one(market::run_scanner(ib, payload));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(outcome.text(), R"({"error": "Not connected to TWS"})");
  EXPECT_TRUE(ib.calls.empty());
}

}  // namespace
}  // namespace market_tests
