// Quotes continue the bar history: one price path for both, stepped by the
// market's clock.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <cmath>
#include <string>

#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {
namespace {

using std::chrono::hours;
using std::chrono::sys_seconds;

// BarHistory and LiveMarket share this seed, so both follow the same price path.
constexpr std::uint64_t kSeed = 42;
// Wednesday 16 December 2026: 10:00 and 18:00 in New York; Saturday the 19th, noon.
const sys_seconds kMorning = date::sys_days{date::year{2026} / 12 / 16} + hours(15);
// 23:00 UTC, after the regular session has closed.
const sys_seconds kEvening = date::sys_days{date::year{2026} / 12 / 16} + hours(23);
const sys_seconds kWeekend = date::sys_days{date::year{2026} / 12 / 19} + hours(17);

// Daily bars covering three days up to now, from a fresh BarHistory with the market's seed; the
// quotes are checked against these.
std::vector<Bar> daily_bars(const Instrument& i, sys_seconds now) {
  BarRequest r;
  r.durationStr = "3 D";
  r.barSizeSetting = "1 day";
  r.whatToShow = "TRADES";
  return BarHistory(kSeed).bars(i, r, now).bars;
}

struct StartCase {
  const char* name;
  sys_seconds start;
  bool inSession;  // the last daily bar is today's, still open
};

class QuotesContinueTheBars : public ::testing::TestWithParam<StartCase> {};

// During the session today's bar is still open, so the reference close is the previous bar's.
// Outside it, the reference close is the last bar's own close. High and low must also take in the
// current last price.
TEST_P(QuotesContinueTheBars, CloseOpenHighLowAndLastComeFromTheDailyBars) {
  const auto& c = GetParam();
  Universe universe;
  LiveMarket market(universe, kSeed, c.start);
  for (const char* symbol : {"AAPL", "SPY", "F", "NVDA"}) {
    const Instrument& i = *universe.by_symbol(symbol);
    const auto bars = daily_bars(i, c.start);
    // At least two bars are needed for the bars.size() - 2 index.
    ASSERT_GE(bars.size(), 2u);
    const Quote& q = market.quote(i.conId);
    const Bar& session = bars.back();
    EXPECT_EQ(q.close, c.inSession ? bars[bars.size() - 2].close : session.close) << symbol;
    EXPECT_EQ(q.open, session.open) << symbol;
    EXPECT_EQ(q.high, std::max(session.high, q.last)) << symbol;
    EXPECT_EQ(q.low, std::min(session.low, q.last)) << symbol;
    if (c.inSession) {
      EXPECT_EQ(q.last, session.close) << symbol;
    }
    // The spread must be strictly around the last price, never touching it.
    EXPECT_LT(q.bid, q.last);
    EXPECT_GT(q.ask, q.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Market, QuotesContinueTheBars,
                         ::testing::Values(StartCase{"DuringTheSession", kMorning, true},
                                           StartCase{"AfterTheClose", kEvening, false},
                                           StartCase{"OnTheWeekend", kWeekend, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveMarketSteps, PricesFollowThePathOnTheTickGridAndTheBarsFollowThem) {
  Universe universe;
  // With a one-second step, the 300 steps below move the clock by exactly 300 seconds, as checked
  // after the loop.
  LiveMarket market(universe, kSeed, kMorning, std::chrono::seconds(1));
  const Instrument& aapl = *universe.by_symbol("AAPL");
  const double first = market.quote(aapl.conId).last;
  bool moved = false;
  for (int k = 0; k < 300; ++k) {
    market.step();
    const Quote& q = market.quote(aapl.conId);
    // The price stays on the cent grid: last × 100 is within 1e-6 of a whole number.
    ASSERT_NEAR(q.last * 100, std::round(q.last * 100), 1e-6);
    ASSERT_LE(q.low, q.last);
    ASSERT_GE(q.high, q.last);
    // Some step must change the price, so a flat path would fail the test.
    moved = moved || q.last != first;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(market.now(), kMorning + std::chrono::seconds(300));
  // A minute bar ending now closes at the live price.
  BarRequest r;
  r.durationStr = "600 S";
  r.barSizeSetting = "1 min";
  r.whatToShow = "TRADES";
  // A fresh BarHistory asked at market.now() rebuilds the same path, so its newest minute bar
  // closes at the live last price.
  const auto bars = BarHistory(kSeed).bars(aapl, r, market.now()).bars;
  EXPECT_EQ(bars.back().close, market.quote(aapl.conId).last);
}

TEST(LiveMarketSteps, SameSeedAndStartSameSessionOtherSeedAnother) {
  Universe universe;
  // a and b share a seed and a start and must move in lockstep; c differs only by its seed.
  LiveMarket a(universe, 11, kMorning), b(universe, 11, kMorning), c(universe, 12, kMorning);
  const auto conId = universe.by_symbol("TSLA")->conId;
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    a.step(), b.step(), c.step();
    EXPECT_EQ(a.quote(conId).last, b.quote(conId).last);
    EXPECT_EQ(a.quote(conId).volume, b.quote(conId).volume);
    // One divergence in 50 steps is enough to pass.
    differs = differs || a.quote(conId).last != c.quote(conId).last;
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace sim
