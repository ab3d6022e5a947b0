// The backtest report page: bar times on the chart's axis, the series drawn beside
// the engine's own (buy and hold, drawdown), and a page that backend text cannot
// break out of.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cctype>
#include <string>

#include "chart_data.hpp"
#include "report_assets.hpp"
#include "report_page.hpp"

namespace {

namespace json = boost::json;
using report::ReportError;

// 2024-03-08 00:00:00 UTC.
constexpr std::int64_t march_8 = 1709856000;

// A bare date counts as midnight, and a time of day adds its seconds, e.g. 09:30:00 adds 34200 s
// to march_8. Leap days are counted, including the one 8 days before march_8.
TEST(ChartTime, ReadsTheDateFormsOfTheBarReply) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"2024-03-08", march_8},
      {"2024-03-08 09:30:00", march_8 + 9 * 3600 + 30 * 60},
      // The axis shows the exchange's own clock, whatever its offset from UTC.
      {"2024-03-08 09:30:00-05:00", march_8 + 9 * 3600 + 30 * 60},
      {"2024-03-08 09:30:00+09:30", march_8 + 9 * 3600 + 30 * 60},
      {"2024-02-29", march_8 - 8 * 86400},
      {"1970-01-01", 0},
      {"2024-12-31 23:59:59+00:00", 1735689599},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(report::chart_time(text), seconds) << text;
}

// Each text breaks the form the accepted cases use, a date with an optional space, hh:mm:ss and
// signed hh:mm offset. Refused are impossible days and times (a leap day in a non-leap year, month
// 13, hour 24, minute 60), a T separator, a Z, missing seconds, one-digit or unsigned parts and
// trailing spaces.
TEST(ChartTime, RefusesWhatIsNotABarDate) {
  for (const char* text : {"", "2023-02-29", "2024-13-01", "2024-00-10", "2024-01-32", "20240308", "2024-03-08T09:30:00",
                           "2024-03-08 24:00:00", "2024-03-08 09:60:00", "2024-03-08 09:30", "2024-03-08 09:30:00Z",
                           "2024-03-08 09:30:00+5:00", "2024-03-08 09:30:00 05:00", "+024-03-08", "2024-3-08 ",
                           "2024-03-08 09:30:00-05:00 "})
    EXPECT_THROW(report::chart_time(text), ReportError) << '"' << text << '"';
}

// A minimal result with a starting capital of 1000, one losing stop-loss trade and a three-point
// equity curve. extra is raw JSON spliced in before the closing brace, so it must start with a
// comma.
json::object backtest(std::string_view extra = "") {
  std::string text = R"({"strategy": {"symbol": "AAPL", "timeframe": "1 day", "initial_capital": 1000.0},
    "period": {"start": "2024-03-08", "end": "2024-03-12", "bars": 3},
    "metrics": {"return_pct": 17.0, "sharpe_ratio": null, "trades": 1, "kelly_fraction": 0.25},
    "trades": [{"entry_time": "2024-03-11", "exit_time": "2024-03-12", "side": "long", "entry_price": 12.0,
                "exit_price": 9.0, "quantity": 10.0, "profit": -30.0, "return_pct": -25.0, "exit_reason": "stop_loss"}],
    "equity_curve": [{"time": "2024-03-08", "equity": 1000.0}, {"time": "2024-03-11", "equity": 1200.0},
                     {"time": "2024-03-12", "equity": 900.0}])";
  text += extra;
  text += "}";
  return json::parse(text).as_object();
}

// One bar before the period and one after it: the bar request is made after the
// backtest, and a year ending a moment later may hold a bar more at either end.
json::array bars() {
  return json::parse(R"([
    {"date": "2024-03-07", "open": 9.0, "high": 9.5, "low": 8.5, "close": 9.0, "volume": 100.0},
    {"date": "2024-03-08", "open": 9.5, "high": 10.5, "low": 9.0, "close": 10.0, "volume": 100.0},
    {"date": "2024-03-11", "open": 12.0, "high": 12.5, "low": 11.0, "close": 12.0, "volume": 100.0},
    {"date": "2024-03-12", "open": 11.0, "high": 11.0, "low": 8.0, "close": 9.0, "volume": 100.0},
    {"date": "2024-03-13", "open": 9.0, "high": 9.5, "low": 8.5, "close": 9.0, "volume": 100.0}])")
      .as_array();
}

// chart_data keeps only the bars from period.start to period.end, so the bars before and after are
// dropped. Each kept bar becomes [time, open, high, low, close].
TEST(ChartData, BarsOfThePeriodWithBuyAndHoldAndDrawdownBesideTheEquity) {
  const json::object data = report::chart_data(backtest(), bars());
  // The bar dates skip two days, so march_11 lies three days after march_8.
  constexpr std::int64_t day = 86400, march_11 = march_8 + 3 * day, march_12 = march_8 + 4 * day;
  EXPECT_EQ(data.at("intraday"), false);
  EXPECT_EQ(data.at("bars"), (json::array{json::array{march_8, 9.5, 10.5, 9.0, 10.0},
                                          json::array{march_11, 12.0, 12.5, 11.0, 12.0},
                                          json::array{march_12, 11.0, 11.0, 8.0, 9.0}}));
  // The capital held in the symbol from the first close: 1000 at 10, then 12 and 9.
  EXPECT_EQ(data.at("buy_and_hold"), (json::array{json::array{march_8, 1000.0}, json::array{march_11, 1200.0},
                                                  json::array{march_12, 900.0}}));
  // 900 is 25% below the peak of 1200.
  EXPECT_EQ(data.at("drawdown"), (json::array{json::array{march_8, 0.0}, json::array{march_11, 0.0},
                                              json::array{march_12, -25.0}}));
  // The equity series is the curve as given, on the same axis times.
  EXPECT_EQ(data.at("equity"), (json::array{json::array{march_8, 1000.0}, json::array{march_11, 1200.0},
                                            json::array{march_12, 900.0}}));
  // Trades carry their entry and exit as axis seconds.
  const json::object& trade = data.at("trades").at(0).as_object();
  EXPECT_EQ(trade.at("entry"), march_11);
  EXPECT_EQ(trade.at("exit"), march_12);
  EXPECT_EQ(trade.at("exit_reason"), "stop_loss");  // the engine's members travel with it, for the hover text
}

// Times of day within one day make the result intraday. The third bar lies after period.end and is
// dropped.
TEST(ChartData, IntradayBarsAreMarkedSoThatTheAxisShowsTheTimeOfDay) {
  const json::object result = json::parse(R"({"trades": [], "equity_curve": [],
      "period": {"start": "2024-03-08 09:30:00-05:00", "end": "2024-03-08 10:00:00-05:00"}})")
                                  .as_object();
  const json::array rows = json::parse(R"([
      {"date": "2024-03-08 09:30:00-05:00", "open": 1, "high": 1, "low": 1, "close": 1, "volume": 1},
      {"date": "2024-03-08 10:00:00-05:00", "open": 2, "high": 2, "low": 2, "close": 2, "volume": 1},
      {"date": "2024-03-08 10:30:00-05:00", "open": 3, "high": 3, "low": 3, "close": 3, "volume": 1}])")
                               .as_array();
  const json::object data = report::chart_data(result, rows);
  EXPECT_EQ(data.at("intraday"), true);
  EXPECT_EQ(data.at("bars").as_array().size(), 2u);
  // No starting capital and no equity: buy and hold starts from nothing, and says so.
  EXPECT_EQ(data.at("buy_and_hold").at(1).at(1), 0.0);
}

// Each case removes or spoils one part chart_data needs, and the error must name it. The cases are
// a missing trades or equity_curve member, a trade time that is no bar date, a non-numeric equity,
// and a period that holds none of the bars.
TEST(ChartData, SaysWhatIsMissingInsteadOfDrawingAnEmptyChart) {
  const std::pair<json::object, const char*> results[] = {
      {json::parse(R"({"equity_curve": []})").as_object(), "has no \"trades\""},
      {json::parse(R"({"trades": []})").as_object(), "has no \"equity_curve\""},
      {json::parse(R"({"trades": [{"entry_time": "2024-03-11", "exit_time": "soon"}], "equity_curve": []})").as_object(),
       "not a bar time: \"soon\""},
      {json::parse(R"({"trades": [], "equity_curve": [{"time": "2024-03-11", "equity": "a lot"}]})").as_object(),
       "is not a number"},
      {json::parse(R"({"trades": [], "equity_curve": [], "period": {"start": "2025-01-01"}})").as_object(),
       "no bars within the backtest's period"},
  };
  for (const auto& [result, message] : results) {
    try {
      report::chart_data(result, bars());
      ADD_FAILURE() << "no error for " << json::serialize(result);
    } catch (const ReportError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  // A bad bar row fails as well, not only a bad result.
  json::array bad_bars = bars();
  bad_bars[1].as_object()["date"] = "March 8";
  EXPECT_THROW(report::chart_data(backtest(), bad_bars), ReportError);
}

// &, <, >, double and single quotes become entities; other characters, non-ASCII included, pass
// through unchanged.
TEST(HtmlText, EscapesEveryCharacterThatOpensMarkupOrEndsAnAttribute) {
  EXPECT_EQ(report::html_text(R"(<b class="x">Tom & Jerry's</b>)"),
            "&lt;b class=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/b&gt;");
  EXPECT_EQ(report::html_text("plain – ünïcode"), "plain – ünïcode");
}

// The output may hold no '<' at all, which rules out </script and <!-- in any letter case. It must
// still parse back to the same value, so those characters are escaped within the JSON strings
// rather than dropped.
TEST(ScriptJson, CannotEndItsScriptElementAndReadsBackTheSame) {
  const json::value value = json::parse(R"({"text": "</script><script>alert(1)</script>", "note": "<!-- x -->",
                                            "upper": "</SCRIPT>", "list": ["a<b", 1.5]})");
  const std::string text = report::script_json(value);
  EXPECT_EQ(text.find('<'), std::string::npos) << text;
  EXPECT_EQ(json::parse(text), value);
}

// The page's data script holds exactly what chart_data gives.
json::value embedded_data(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"report-data\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return nullptr;
  const std::size_t end = page.find("</script>", start);
  return json::parse(page.substr(start + open.size(), end - start - open.size()));
}

// The symbol must reach the title escaped. The exit reason would close a script if copied raw, so
// it must leave the count of <script openings at three.
TEST(ReportPage, BackendTextStaysTextAndTheDataReadsBack) {
  json::object result = backtest();
  result["strategy"].as_object()["symbol"] = "<img src=x onerror=alert(1)>";
  result["trades"].at(0).as_object()["exit_reason"] = "</script><script>alert(2)</script>";
  const std::string page = report::report_page(result, bars());

  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_NE(page.find("<title>Backtest of &lt;img src=x onerror=alert(1)&gt;, 1 day bars</title>"), std::string::npos);
  EXPECT_EQ(embedded_data(page), report::chart_data(result, bars()));
  // The data, the chart library and the page's script: three scripts, each closed once.
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
  EXPECT_EQ(scripts, 3u);
}

// Known metric keys get a label and two decimals, a null reads n/a, an integer count stays whole,
// and an unknown key is shown under its own name. The starting capital gets thousands separators,
// and a trade with negative profit gets the loss class, its row numbered from 1.
TEST(ReportPage, MetricsUnderTheirKnownNamesAndNewOnesUnderTheirOwn) {
  const std::string page = report::report_page(backtest(), bars());
  for (const char* row : {"<tr><th>Return [%]</th><td>17.00</td></tr>", "<tr><th>Sharpe ratio</th><td>n/a</td></tr>",
                          "<tr><th>Trades</th><td>1</td></tr>", "<tr><th>kelly_fraction</th><td>0.25</td></tr>"})
    EXPECT_NE(page.find(row), std::string::npos) << row;
  EXPECT_NE(page.find("<p class=\"period\">From 2024-03-08 to 2024-03-12, 3 bars</p>"), std::string::npos);
  EXPECT_NE(page.find("<li>Starts with 1,000 in cash.</li>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"loss\"><td>1</td><td>long</td><td>2024-03-11</td><td>12.00</td>"),
            std::string::npos);
}

// Lower-casing first lets the search catch upper-case closing tags too. Each asset is pasted
// inline into the page, so it must be non-empty and hold no closing script or style tag and no
// comment opener.
TEST(ReportAssets, TheInlinedFilesCannotEndTheirScriptOrStyleElement) {
  const std::pair<const char*, std::string_view> assets[] = {{"chart library", report::chart_library()},
                                                             {"page script", report::page_script()},
                                                             {"page style", report::page_style()}};
  for (const auto& [name, text] : assets) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_FALSE(lower.empty()) << name;
    for (const char* closing : {"</script", "</style", "<!--"}) EXPECT_EQ(lower.find(closing), std::string::npos) << name;
  }
  // The licence header stays with the library's code.
  EXPECT_EQ(report::chart_library().substr(0, 13), "/*!\n * @licen");
}

}  // namespace
