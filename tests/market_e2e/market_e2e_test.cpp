// Market data end to end: the real agent, its TWS client and tws-sim. Replies are
// checked as the backend receives them; requests as the simulator journalled them.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

namespace json = boost::json;

// A journalled field as text, whatever kind the simulator gave it.
std::string field(const json::object& entry, const char* name) {
  // A text field is returned bare. Any other kind is serialized, so true gives "true" and 1 gives
  // "1".
  const json::value& v = entry.at(name);
  return v.is_string() ? std::string(v.as_string()) : json::serialize(v);
}

// A reported market value: a number with at most two decimals.
void expect_rounded_number(const json::value& v, const std::string& what) {
  ASSERT_TRUE(v.is_number()) << what << " is " << json::serialize(v);
  const double x = v.to_number<double>();
  // Two decimals means x × 100 is whole within 1e-6. For example, 101.23 gives 10123 and passes,
  // while 101.234 gives 10123.4 and fails.
  EXPECT_NEAR(x * 100, std::round(x * 100), 1e-6) << what << " = " << x;
}

// The simulator is declared before the session, so it starts first and is destroyed last,
// outliving the agent that talks to it.
struct LinkedSession {
  explicit LinkedSession(std::vector<std::string> extra = {}) : sim(7497, std::move(extra)) {
    // Connects once per test. A failure here is recorded, but the test goes on.
    EXPECT_EQ(session.ask(kConnect), kConnected);
  }
  json::object ask(const std::string& action, const std::string& payload, std::chrono::milliseconds timeout = 15s) {
    return parse(session.ask(request(action, payload), timeout));
  }
  Simulator sim;
  AgentSession session;
};

TEST(MarketE2e, QuoteCarriesTheSimulatorsRoundedTicksAndEndsItsSubscription) {
  LinkedSession s;
  const auto reply = s.ask("get_market_data", R"({"symbol": "AAPL"})");
  EXPECT_EQ(reply.at("type"), "quote");
  const auto& data = reply.at("data").as_object();
  EXPECT_EQ(data.at("symbol"), "AAPL");
  // Each quote member must be a number already rounded by the agent, so a missing tick would fail
  // here.
  for (const char* member : {"last", "bid", "ask", "close", "volume"}) expect_rounded_number(data.at(member), member);
  EXPECT_LT(data.at("bid").to_number<double>(), data.at("ask").to_number<double>());

  const auto subscriptions = s.sim.journal.of("reqMktData");
  ASSERT_EQ(subscriptions.size(), 1u);
  EXPECT_EQ(field(subscriptions[0], "symbol"), "AAPL");
  // The reply can reach the backend before the simulator has journalled the cancel.
  EXPECT_EQ(s.sim.journal.wait_for("cancelMktData", 1, 5s).size(), 1u) << "the snapshot gives its line back";
}

// The simulator ignores the subscription, so no tick ever arrives. All five values are null, not
// missing.
TEST(MarketE2e, QuoteWithoutTicksIsAllNull) {
  LinkedSession s({"--ignore", "reqMktData"});
  EXPECT_EQ(s.session.ask(request("get_market_data", R"({"symbol": "MSFT"})")),
            R"({"type": "quote", "data": {"symbol": "MSFT", "last": null, "bid": null, "ask": null, )"
            R"("close": null, "volume": null}})");
}

TEST(MarketE2e, FundamentalsPassTheReportOrSayThereIsNone) {
  LinkedSession s;
  // The payload's "exchange" is not sent, because the journal below shows SMART for all three
  // requests.
  const auto known = s.ask("get_fundamentals", R"({"symbol": "MSFT", "exchange": "NASDAQ"})");
  EXPECT_EQ(known.at("type"), "fundamentals");
  EXPECT_EQ(known.at("symbol"), "MSFT");
  const std::string report(known.at("data").as_string());
  EXPECT_NE(report.find("<ReportSnapshot"), std::string::npos) << report.substr(0, 200);
  EXPECT_NE(report.find("MSFT"), std::string::npos);

  // A symbol without a report still gets a fundamentals reply, with the error nested under data,
  // not sent as a top-level error.
  const std::string none = R"({"error": "No fundamentals data"})";
  EXPECT_EQ(s.session.ask(request("get_fundamentals", R"({"symbol": "SPY"})")),
            R"({"type": "fundamentals", "symbol": "SPY", "data": )" + none + "}");
  EXPECT_EQ(s.session.ask(request("get_fundamentals", R"({"symbol": "ZZZZ"})")),
            R"({"type": "fundamentals", "symbol": "ZZZZ", "data": )" + none + "}");

  const auto asked = s.sim.journal.of("reqFundamentalData");
  ASSERT_EQ(asked.size(), 3u);
  for (const auto& entry : asked) {
    EXPECT_EQ(field(entry, "secType"), "STK");
    EXPECT_EQ(field(entry, "exchange"), "SMART");
    EXPECT_EQ(field(entry, "currency"), "USD");
    EXPECT_EQ(field(entry, "reportType"), "ReportSnapshot");
  }
}

// The simulator runs but the agent was never told to connect. The refusal comes before anything
// reaches TWS.
TEST(MarketE2e, FundamentalsWithoutTwsLinkAreRefused) {
  Simulator sim(7497);
  AgentSession session;
  EXPECT_EQ(session.ask(request("get_fundamentals", R"({"symbol": "MSFT"})")), R"({"error": "Not connected to TWS"})");
  EXPECT_TRUE(sim.journal.of("reqFundamentalData").empty());
}

TEST(MarketE2e, ScanSendsItsCodesAndFiltersAndReportsRankedNamedRows) {
  LinkedSession s;
  // 30 seconds leaves room for the one-second pause taken for each of the three rows.
  const auto reply = s.ask("scan_market",
                           R"({"scan_type": "Active", "market": "us", "num_results": 3, "market_cap_above": 1e9, )"
                           R"("avg_volume_above": "1000", "price_above": 2.5})",
                           30s);
  const auto& scans = s.sim.journal.of("reqScannerSubscription");
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_EQ(field(scans[0], "scanCode"), "MOST_ACTIVE");
  EXPECT_EQ(field(scans[0], "locationCode"), "STK.US.MAJOR");
  EXPECT_EQ(field(scans[0], "instrument"), "STK");
  // The journal joins the filters with ";" and a trailing ";". 1e9 travels as a double,
  // "1000000000.0", and the text "1000" travels verbatim.
  EXPECT_EQ(field(scans[0], "scannerSubscriptionFilterOptions"),
            "usdMarketCapAbove=1000000000.0;avgVolumeAbove=1000;priceAbove=2.5;");

  EXPECT_EQ(reply.at("type"), "scanner");
  const auto& rows = reply.at("data").as_array();
  ASSERT_EQ(rows.size(), 3u) << json::serialize(reply);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i].as_object();
    SCOPED_TRACE(json::serialize(row));
    // Ranks are 1-based and follow the order of the rows.
    EXPECT_EQ(row.at("rank"), static_cast<std::int64_t>(i + 1));
    EXPECT_FALSE(row.at("name").as_string().empty()) << "scan rows carry no long name; details supply it";
    EXPECT_EQ(row.at("secType"), "STK");
    // Scanner rows carry no primary exchange on the wire, so the row's own exchange stands.
    EXPECT_EQ(row.at("exchange"), "SMART");
    expect_rounded_number(row.at("last"), "last");
    // Each price lies above the priceAbove filter that was sent.
    EXPECT_GT(row.at("last").to_number<double>(), 2.5);
  }
  // One details request per row, because the scan rows carry no long name.
  EXPECT_EQ(s.sim.journal.of("reqContractDetails").size(), 3u);
  EXPECT_EQ(s.sim.journal.of("reqMktData").size(), 3u);
  // Waits for all three cancels, since the last may be journalled after the reply.
  EXPECT_EQ(s.sim.journal.wait_for("cancelMktData", 3, 5s).size(), 3u) << "every row gives its market-data line back";
}

TEST(MarketE2e, HistoricalBarsWithDefaultsAreThirtyDaysOfHalfHours) {
  LinkedSession s;
  const auto reply = s.ask("get_historical_data", R"({"symbol": "AAPL"})");
  const auto asked = s.sim.journal.of("reqHistoricalData");
  ASSERT_EQ(asked.size(), 1u);
  // An empty end time is what was sent to the simulator when the payload gave none.
  EXPECT_EQ(field(asked[0], "endDateTime"), "");
  EXPECT_EQ(field(asked[0], "durationStr"), "30 D");
  EXPECT_EQ(field(asked[0], "barSizeSetting"), "30 mins");
  EXPECT_EQ(field(asked[0], "whatToShow"), "ADJUSTED_LAST");
  EXPECT_EQ(field(asked[0], "useRTH"), "true");
  EXPECT_EQ(field(asked[0], "formatDate"), "1");

  EXPECT_EQ(reply.at("type"), "historical");
  EXPECT_EQ(reply.at("symbol"), "AAPL");
  const auto& rows = reply.at("data").as_array();
  ASSERT_FALSE(rows.empty());
  // Bars are dated "YYYY-MM-DD HH:MM:00" with a UTC offset. Only the hour and minute are captured,
  // for the hours check.
  const std::regex intraday(R"(\d{4}-\d{2}-\d{2} (\d{2}:\d{2}):00[+-]\d{2}:\d{2})");
  std::set<std::string> days;
  for (const auto& value : rows) {
    const auto& row = value.as_object();
    ASSERT_EQ(row.size(), 6u);
    const std::string date(row.at("date").as_string());
    std::smatch time;
    ASSERT_TRUE(std::regex_match(date, time, intraday)) << date;
    // The zero-padded times compare correctly as text, so every half-hour bar starts within 09:30
    // to 15:30.
    EXPECT_GE(time[1].str(), "09:30") << date;
    EXPECT_LE(time[1].str(), "15:30") << date;
    days.insert(date.substr(0, 10));
    EXPECT_LE(row.at("low").to_number<double>(), row.at("high").to_number<double>()) << date;
  }
  // The date prefixes of the bars must cover exactly thirty distinct days, the default duration.
  EXPECT_EQ(days.size(), 30u);
}

}  // namespace
}  // namespace tws_e2e
