// Historical bars: spans, bar sizes, dates in the exchange's zone, and refusals.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <string>

#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {
namespace {

using std::chrono::sys_seconds;

// Wednesday 16 December 2026, 21:00 UTC: 16:00 in New York, the session just closed.
const sys_seconds kAfterClose = date::sys_days{date::year{2026} / 12 / 16} + std::chrono::hours(21);

// Builds a request for the given span and bar size with whatToShow fixed to a kind the history
// accepts. formatDate 1 gives dated text with the zone name, and 2 gives epoch seconds, as the
// EpochSeconds cases show.
BarRequest request(std::string duration, std::string barSize, int formatDate = 1) {
  BarRequest r;
  r.durationStr = std::move(duration);
  r.barSizeSetting = std::move(barSize);
  r.whatToShow = "ADJUSTED_LAST";
  r.formatDate = formatDate;
  return r;
}

// One span case: the request, the clock to answer at, the expected bar count, and the dates of the
// first and last bar.
struct SpanCase {
  const char* name;
  BarRequest request;
  sys_seconds now;
  std::size_t count;
  std::string first;
  std::string last;
};

class BarSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(BarSpans, CountAndDatesOfTheBars) {
  const auto& c = GetParam();
  Universe universe;
  BarHistory history(1);
  // Seed 1 keeps the bars repeatable; only the count and the boundary dates are checked here, not
  // prices.
  const auto series = history.bars(*universe.by_symbol("AAPL"), c.request, c.now);
  ASSERT_EQ(series.bars.size(), c.count);
  EXPECT_EQ(series.bars.front().date, c.first);
  EXPECT_EQ(series.bars.back().date, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    History, BarSpans,
    ::testing::Values(
        SpanCase{"HalfHourBarsOfOneSession", request("1 D", "30 mins"), kAfterClose, 13,
                 "20261216 09:30:00 US/Eastern", "20261216 15:30:00 US/Eastern"},
        SpanCase{"HourBarsStartAtTheOpenThenOnTheHour", request("1 D", "1 hour"), kAfterClose, 7,
                 "20261216 09:30:00 US/Eastern", "20261216 15:00:00 US/Eastern"},
        SpanCase{"FourHourBarsCutAtTheOpen", request("1 D", "4 hours"), kAfterClose, 2,
                 "20261216 09:30:00 US/Eastern", "20261216 12:00:00 US/Eastern"},
        SpanCase{"TradingDaysSkipTheWeekend", request("5 D", "1 day"), kAfterClose, 5, "20261210", "20261216"},
        SpanCase{"MidSessionEndsAtNow", request("1 D", "1 hour"), kAfterClose - std::chrono::hours(3), 4,
                 "20261216 09:30:00 US/Eastern", "20261216 12:00:00 US/Eastern"},
        SpanCase{"SecondsSpan", request("1800 S", "5 mins"), kAfterClose, 6, "20261216 15:30:00 US/Eastern",
                 "20261216 15:55:00 US/Eastern"},
        SpanCase{"WeeksAreNamedByTheirFirstDay", request("3 W", "1 week"), kAfterClose, 4, "20261126", "20261214"},
        SpanCase{"MonthsAreNamedByTheirFirstDay", request("2 M", "1 month"), kAfterClose, 3, "20261019",
                 "20261201"},
        SpanCase{"SaturdayLooksBackToFriday", request("2 D", "1 day"),
                 date::sys_days{date::year{2026} / 12 / 19} + std::chrono::hours(15), 2, "20261217", "20261218"},
        // 09:30 New York is 14:30 UTC in winter and 13:30 UTC in summer.
        SpanCase{"EpochSecondsInWinter", request("1 D", "1 hour", 2), kAfterClose, 7, "1797431400", "1797451200"},
        SpanCase{"EpochSecondsInSummer", request("1 D", "1 hour", 2),
                 date::sys_days{date::year{2026} / 7 / 15} + std::chrono::hours(20), 7, "1784122200",
                 "1784142000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each weekday session gives 390 minute bars, 09:30 through 15:59, and no weekday is skipped, so
// the total is the weekday count times 390.
TEST(BarHistoryYear, AYearOfMinuteBarsCoversEveryWeekdaySession) {
  Universe universe;
  BarHistory history(1);
  const auto series = history.bars(*universe.by_symbol("SPY"), request("1 Y", "1 min"), kAfterClose);
  // Weekdays from 17 December 2025 to 16 December 2026, counted on the calendar.
  int weekdays = 0;
  // The span starts on the same calendar day a year back and includes 16 December 2026.
  for (date::sys_days d = date::year{2025} / 12 / 17; d <= date::sys_days{date::year{2026} / 12 / 16};
       d += date::days(1)) {
    const date::weekday wd{d};
    if (wd != date::Saturday && wd != date::Sunday) ++weekdays;
  }
  ASSERT_EQ(series.bars.size(), static_cast<std::size_t>(weekdays) * 390);
  EXPECT_EQ(series.bars.front().date, "20251217 09:30:00 US/Eastern");
  EXPECT_EQ(series.bars.back().date, "20261216 15:59:00 US/Eastern");
  // Every bar must be consistent: the high at or above both open and close, the low at or below
  // them, and prices and volume positive.
  for (const auto& b : series.bars) {
    ASSERT_GE(b.high, std::max(b.open, b.close)) << b.date;
    ASSERT_LE(b.low, std::min(b.open, b.close)) << b.date;
    ASSERT_GT(b.low, 0.0) << b.date;
    ASSERT_GT(b.volume, 0.0) << b.date;
  }
}

// Bars depend only on the seed and the requested days. An hour later than the close gives the same
// ten daily bars, while another seed changes the last close.
TEST(BarHistorySeed, SameSeedSameBarsOtherSeedOtherBars) {
  Universe universe;
  const auto& msft = *universe.by_symbol("MSFT");
  const auto a = BarHistory(4).bars(msft, request("10 D", "1 day"), kAfterClose);
  const auto b = BarHistory(4).bars(msft, request("10 D", "1 day"), kAfterClose + std::chrono::hours(1));
  const auto c = BarHistory(5).bars(msft, request("10 D", "1 day"), kAfterClose);
  ASSERT_EQ(a.bars.size(), b.bars.size());
  for (std::size_t i = 0; i < a.bars.size(); ++i) {
    EXPECT_EQ(a.bars[i].close, b.bars[i].close);
    EXPECT_EQ(a.bars[i].volume, b.bars[i].volume);
  }
  EXPECT_NE(a.bars.back().close, c.bars.back().close);
}

// The daily bar must agree with the same session's minute bars: its open is the first minute's
// open, its close the last minute's close, and its high and low are the extremes over all minutes.
TEST(BarHistorySeed, DailyBarAgreesWithItsMinuteBars) {
  Universe universe;
  const auto& nvda = *universe.by_symbol("NVDA");
  BarHistory history(9);
  const auto day = history.bars(nvda, request("1 D", "1 day"), kAfterClose).bars.at(0);
  const auto minutes = history.bars(nvda, request("1 D", "1 min"), kAfterClose).bars;
  EXPECT_EQ(day.open, minutes.front().open);
  EXPECT_EQ(day.close, minutes.back().close);
  // Starting from day.open is harmless, since that equals the first minute's open, which lies
  // within that minute's range.
  double high = day.open, low = day.open;
  for (const auto& m : minutes) high = std::max(high, m.high), low = std::min(low, m.low);
  EXPECT_EQ(day.high, high);
  EXPECT_EQ(day.low, low);
}

// A request that must be refused and the code the thrown BarRequestError must carry.
struct RefusalCase {
  const char* name;
  BarRequest request;
  int code;
};

class BarRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BarRefusals, AnswerTwsErrors) {
  Universe universe;
  BarHistory history(1);
  try {
    // Any exception other than BarRequestError escapes and fails the test, and a normal return
    // reaches FAIL.
    history.bars(*universe.by_symbol("AAPL"), GetParam().request, kAfterClose);
    FAIL() << "no error";
  } catch (const BarRequestError& e) {
    EXPECT_EQ(e.code, GetParam().code);
  }
}

// A valid hourly request with only whatToShow replaced, so any refusal comes from the price kind
// alone.
BarRequest showing(std::string what) {
  auto r = request("1 D", "1 hour");
  r.whatToShow = std::move(what);
  return r;
}

// Malformed durations, a zero count, an unknown bar size and an unknown price kind share code 321.
// A well-formed request for too many bars, a year of 1-second bars, gets 162 instead.
INSTANTIATE_TEST_SUITE_P(History, BarRefusals,
                         ::testing::Values(RefusalCase{"UnknownDurationUnit", request("30 X", "1 day"), 321},
                                           RefusalCase{"DurationWithoutCount", request("D", "1 day"), 321},
                                           RefusalCase{"ZeroDuration", request("0 D", "1 day"), 321},
                                           RefusalCase{"UnknownBarSize", request("1 D", "7 weeks"), 321},
                                           RefusalCase{"UnknownPriceKind", showing("PRICES"), 321},
                                           RefusalCase{"TooManyBars", request("1 Y", "1 secs"), 162}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim
