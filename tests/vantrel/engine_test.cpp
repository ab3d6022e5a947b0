// BacktestEngine on small tables whose trades and metrics are worked out by hand.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "vantrel/engine.hpp"

namespace json = boost::json;

namespace {

// Prices of one bar; daily adds a volume of 1000 to each.
struct Bar {
  double open, high, low, close;
};

// Consecutive calendar days from 2024-01-01.
vantrel::BarTable daily(const std::vector<Bar>& bars) {
  vantrel::BarTable table;
  // Read from a date alone, so every bar keeps a date-only time and the period and trade times in
  // the result print as dates such as 2024-01-01.
  auto time = vantrel::parse_bar_time("2024-01-01");
  for (const Bar& b : bars) {
    table.append(time, b.open, b.high, b.low, b.close, 1000);
    // Only the instant moves, so bar i falls on January i+1 with no gaps.
    time.instant += std::chrono::days(1);
  }
  return table;
}

// Builds a strategy with 1000 of capital whose entry is one alternative holding one condition, the
// close crossing above level; std::to_string writes the level with six decimals, still a valid
// JSON number. exit_json, when given, is parsed as the whole exit list.
json::object close_crosses(double level, const char* exit_json = nullptr) {
  json::object o{{"symbol", "TEST"}, {"timeframe", "1 day"}, {"initial_capital", 1000}};
  const std::string entry = R"([[{"left":{"indicator":"close"},"op":"crosses_above","right":{"indicator":"value","value":)" +
                            std::to_string(level) + "}}]]";
  o["entry"] = json::parse(entry);
  if (exit_json) o["exit"] = json::parse(exit_json);
  return o;
}

// Buys when the close crosses above 10, sells when it crosses back below,
// with a 10% stop loss: one signal exit, one stop, one trade closed at the end.
const std::vector<Bar> twelve_bars{
    {9.0, 9.5, 8.8, 9.2},   {9.2, 10.4, 9.1, 10.2},   {10.0, 10.6, 9.9, 10.5}, {10.5, 11.0, 10.3, 10.8},
    {10.8, 10.9, 9.7, 9.8}, {9.9, 10.0, 9.5, 9.6},    {9.6, 10.2, 9.5, 10.1},  {10.3, 10.8, 10.2, 10.7},
    {10.7, 10.9, 9.2, 9.4}, {9.5, 10.6, 9.4, 10.4},   {10.5, 11.5, 10.4, 11.2}, {11.2, 11.6, 11.0, 11.5}};

vantrel::StrategyConfig twelve_bar_strategy() {
  // Exits when the close crosses back below 10, with a stop 10% under the entry price.
  json::object o = close_crosses(10.0, R"([[{"left":{"indicator":"close"},"op":"crosses_below","right":{"indicator":"value","value":10}}]])");
  o["stop_loss_pct"] = 10;
  return vantrel::StrategyConfig(o);
}

TEST(BacktestEngine, TwelveBarTrades) {
  // simulate returns the trades and the equity of each bar directly, without the JSON form that
  // run returns.
  const auto sim = vantrel::BacktestEngine(twelve_bar_strategy()).simulate(daily(twelve_bars));
  struct Expected {
    std::size_t entry_bar, exit_bar;
    double entry, exit, quantity, profit;
    const char* reason;
  };
  // Trace: bar 1 closes at 10.2 after 9.2, so the buy fills at bar 2's open of 10.0 with 1000 / 10
  // = 100 shares; bar 4's 9.8 crosses back, selling at bar 5's open of 9.9. Bar 6's 10.1 buys
  // again at 10.3, 96 whole shares from 990, and bar 8's low reaches the stop. Shares are whole,
  // the rest stays cash.
  const Expected expected[] = {
      {2, 5, 10.0, 9.9, 100, -10.0, "signal"},         // signal at bar 1 and 4 closes, filled at next opens
      {7, 8, 10.3, 9.27, 96, -98.88, "stop_loss"},     // 10.3 * 0.9 = 9.27 touched by the low of 9.2
      {10, 11, 10.5, 11.5, 84, 84.0, "end_of_data"},   // 891.12 buys 84 shares at 10.5
  };
  ASSERT_EQ(sim.trades.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    const auto& t = sim.trades[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(t.entry_bar, expected[k].entry_bar);
    EXPECT_EQ(t.exit_bar, expected[k].exit_bar);
    EXPECT_DOUBLE_EQ(t.entry_price, expected[k].entry);
    EXPECT_DOUBLE_EQ(t.exit_price, expected[k].exit);
    EXPECT_EQ(t.quantity, expected[k].quantity);
    EXPECT_NEAR(t.profit, expected[k].profit, 1e-9);
    EXPECT_EQ(t.exit_reason, expected[k].reason);
  }
  // Equity marks the open position at each close plus unspent cash: at bar 7, 96 × 10.7 + 1.2 =
  // 1028.4; at bar 11, 84 × 11.5 + 9.12 = 975.12.
  const double equity[] = {1000, 1000, 1050, 1080, 980, 990, 990, 1028.4, 891.12, 891.12, 949.92, 975.12};
  ASSERT_EQ(sim.equity.size(), std::size(equity));
  for (std::size_t i = 0; i < std::size(equity); ++i) EXPECT_NEAR(sim.equity[i], equity[i], 1e-9) << "bar " << i;
}

TEST(BacktestEngine, TwelveBarMetrics) {
  const json::value result = vantrel::BacktestEngine(twelve_bar_strategy()).run(daily(twelve_bars));
  const json::object& m = result.at("metrics").as_object();
  const auto near = [&](const char* name, double expected) {
    ASSERT_TRUE(m.at(name).is_number()) << name;
    EXPECT_NEAR(m.at(name).to_number<double>(), expected, 1e-9) << name;
  };
  near("equity_final", 975.12);
  near("equity_peak", 1080);
  near("return_pct", -2.488);
  // Buy and hold runs from the first close, 9.2, to the last, 11.5: 11.5 / 9.2 = 1.25.
  near("buy_and_hold_return_pct", 25.0);
  // Bars 2 to 5, 7 to 8 and 10 to 11 hold a position, entry and exit bars included: 8 of 12.
  near("exposure_time_pct", 8.0 / 12.0 * 100);
  // From the peak of 1080 at bar 3 down to 891.12 after the stop.
  near("max_drawdown_pct", -(1 - 891.12 / 1080) * 100);
  near("max_drawdown_duration_days", 8);  // from the peak on Jan 4 to the last bar, never regained
  // From January 1 to January 12, the first and last bar times.
  near("duration_days", 11);
  EXPECT_EQ(m.at("trades"), 3);
  near("win_rate_pct", 100.0 / 3);
  // Trade returns are profit over cost: 84 / (84 × 10.5 = 882) for the best, -98.88 / 988.8 = -10%
  // for the worst, and -10 / 1000 = -1% for the first trade.
  near("best_trade_pct", 84.0 / 882 * 100);
  near("worst_trade_pct", -10);
  // The average trade compounds: the cube root of the product of the three growth factors, unlike
  // the arithmetic mean that the expectancy below takes.
  near("avg_trade_pct", (std::cbrt(0.99 * 0.9 * (966.0 / 882)) - 1) * 100);
  near("expectancy_pct", (-1 - 10 + 84.0 / 882 * 100) / 3);
  // Profit factor divides summed winning returns by summed losing ones, as fractions of cost
  // rather than as money.
  near("profit_factor", (84.0 / 882) / (0.01 + 0.1));

  const json::object& period = result.at("period").as_object();
  EXPECT_EQ(period.at("start"), "2024-01-01");
  EXPECT_EQ(period.at("end"), "2024-01-12");
  EXPECT_EQ(period.at("bars"), 12);
  const json::array& trades = result.at("trades").as_array();
  ASSERT_EQ(trades.size(), 3u);
  // Bars 7 and 8, counted from January 1.
  EXPECT_EQ(trades[1].at("entry_time"), "2024-01-08");
  EXPECT_EQ(trades[1].at("exit_time"), "2024-01-09");
  EXPECT_EQ(trades[1].at("exit_reason"), "stop_loss");
  EXPECT_EQ(trades[1].at("side"), "long");
  EXPECT_NEAR(trades[1].at("return_pct").as_double(), -10.0, 1e-9);
  EXPECT_EQ(result.at("equity_curve").as_array().size(), 12u);
  EXPECT_EQ(result.at("strategy").at("symbol"), "TEST");
}

// Every number in a result is finite: undefined metrics are null.
bool all_finite(const json::value& v) {
  // Only doubles can be infinite or NaN; integers, strings, booleans and null pass, so a metric
  // with no defined value has to be null to pass.
  if (v.is_double()) return std::isfinite(v.get_double());
  if (v.is_array())
    return std::all_of(v.get_array().begin(), v.get_array().end(), [](const json::value& e) { return all_finite(e); });
  if (v.is_object())
    return std::all_of(v.get_object().begin(), v.get_object().end(), [](const auto& e) { return all_finite(e.value()); });
  return true;
}

// With no bars there are no trades and no curve, the final equity is the initial capital, and
// metrics that need a trade, such as the win rate, are null.
TEST(BacktestEngine, EmptyTableGivesNoTrades) {
  const json::value result = vantrel::BacktestEngine(twelve_bar_strategy()).run(vantrel::BarTable{});
  EXPECT_TRUE(result.at("trades").as_array().empty());
  EXPECT_TRUE(result.at("equity_curve").as_array().empty());
  EXPECT_EQ(result.at("period").at("bars"), 0);
  EXPECT_TRUE(result.at("period").at("start").is_null());
  EXPECT_EQ(result.at("metrics").at("trades"), 0);
  EXPECT_EQ(result.at("metrics").at("equity_final").to_number<double>(), 1000.0);
  EXPECT_TRUE(result.at("metrics").at("win_rate_pct").is_null());
  EXPECT_TRUE(all_finite(result)) << json::serialize(result);
}

TEST(BacktestEngine, NoLossLeavesProfitFactorAndDrawdownDurationUndefined) {
  // One winning trade: entered at 11, closed at the end at 12.
  const auto table = daily({{9, 9, 9, 9}, {10, 11, 10, 11}, {11, 12, 11, 12}, {12, 12, 12, 12}});
  const json::value result = vantrel::BacktestEngine(vantrel::StrategyConfig(close_crosses(10.5))).run(table);
  EXPECT_EQ(result.at("metrics").at("trades"), 1);
  // With no losing trade the ratio would divide by zero, so it is null instead.
  EXPECT_TRUE(result.at("metrics").at("profit_factor").is_null());
  // The equity never falls below an earlier peak.
  EXPECT_EQ(result.at("metrics").at("max_drawdown_pct").to_number<double>(), 0.0);
  // The drawdown of 0 is a number, but its duration is null because no drawdown period ever
  // starts.
  EXPECT_TRUE(result.at("metrics").at("max_drawdown_duration_days").is_null());
  EXPECT_EQ(result.at("metrics").at("win_rate_pct").to_number<double>(), 100.0);
  EXPECT_TRUE(all_finite(result));
}

// One trade entered at the open of bar 1 (a signal at bar 0's close can't come
// from a cross, so the entry is "close above 0" on bar 0).
struct ExitCase {
  const char* name;
  const char* settings;  // members added to the strategy
  std::vector<Bar> bars;
  double exit_price;
  std::size_t exit_bar;
  const char* reason;
  double profit;
};

class ExitsInsideBar : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitsInsideBar, FillsWhereExpected) {
  // The entry close above 0 holds on every bar, so bar 0 signals and the fill is bar 1's open; 10
  // shares make each profit ten times the price move.
  json::object o = json::parse(R"({"symbol":"T","timeframe":"1 day","initial_capital":10000,"position_size_shares":10,
    "entry":[[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"value","value":0}}]]})").as_object();
  const json::value settings = json::parse(GetParam().settings);
  // Members of settings overwrite the base strategy's, so a case adds stops, costs or a direction
  // without repeating the entry.
  for (const auto& [k, v] : settings.as_object()) o[k] = v;
  const auto sim = vantrel::BacktestEngine(vantrel::StrategyConfig(o)).simulate(daily(GetParam().bars));
  ASSERT_FALSE(sim.trades.empty());
  const auto& t = sim.trades.front();
  // Every case enters at bar 1; in StopOnEntryBar that same bar's low of 94 already reaches the
  // stop at 95, so the exit bar can equal the entry bar.
  EXPECT_EQ(t.entry_bar, 1u);
  EXPECT_NEAR(t.exit_price, GetParam().exit_price, 1e-9);
  EXPECT_EQ(t.exit_bar, GetParam().exit_bar);
  EXPECT_EQ(t.exit_reason, GetParam().reason);
  EXPECT_NEAR(t.profit, GetParam().profit, 1e-9);
}

// Each case enters at 100. Bar 2 of the first case spans 94 to 106, reaching both the stop at 95
// and the target at 105, and the stop wins; TargetAlone differs only by a low of 96. In the gap
// cases the open is already past the level, so the fill is the open. For the trailing stop, bar
// 2's low of 107 is under 108 yet does not exit: a bar's trailing level comes from earlier highs
// only, 110 then, giving 99.
const ExitCase exit_cases[] = {
    {"StopBeforeTargetInOneBar", R"({"stop_loss_pct":5,"take_profit_pct":5})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {100, 106, 94, 100}, {100, 100, 100, 100}}, 95, 2, "stop_loss", -50},
    {"TargetAlone", R"({"stop_loss_pct":5,"take_profit_pct":5})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {100, 106, 96, 100}, {100, 100, 100, 100}}, 105, 2, "take_profit", 50},
    {"GapThroughStopFillsAtOpen", R"({"stop_loss_pct":5})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {90, 91, 89, 90}, {90, 90, 90, 90}}, 90, 2, "stop_loss", -100},
    {"GapThroughTargetFillsAtOpen", R"({"take_profit_pct":5})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {110, 111, 109, 110}, {110, 110, 110, 110}}, 110, 2, "take_profit", 100},
    {"StopOnEntryBar", R"({"stop_loss_pct":5})",
     {{100, 100, 100, 100}, {100, 101, 94, 96}, {96, 96, 96, 96}}, 95, 1, "stop_loss", -50},
    // Peak high 120 on bar 2 lifts the stop to 108; bar 3's low of 107 reaches it.
    {"TrailingStopFollowsTheHigh", R"({"trailing_stop_pct":10,"stop_loss_pct":20})",
     {{100, 100, 100, 100}, {100, 110, 99, 108}, {108, 120, 107, 118}, {118, 119, 107, 110}, {110, 110, 110, 110}},
     108, 3, "trailing_stop", 80},
    {"ShortTakeProfit", R"({"direction":"short","take_profit_pct":10})",
     {{100, 100, 100, 100}, {100, 101, 95, 96}, {96, 97, 89, 91}, {91, 91, 91, 91}}, 90, 2, "take_profit", 100},
    {"ShortStopAbove", R"({"direction":"short","stop_loss_pct":3})",
     {{100, 100, 100, 100}, {100, 101, 95, 96}, {96, 104, 95, 100}, {100, 100, 100, 100}}, 103, 2, "stop_loss", -30},
    // 1% slippage: bought at 101, stop 95.95 sold at 94.9905; commission 0.1% + 1 per fill.
    {"CostsOnBothFills", R"({"stop_loss_pct":5,"slippage_pct":1,"commission_pct":0.1,"commission_per_trade":1})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {100, 100, 90, 92}, {92, 92, 92, 92}}, 94.9905, 2, "stop_loss",
     (94.9905 - 101) * 10 - (1010 * 0.001 + 1) - (949.905 * 0.001 + 1)},
    // Held for two bars after the entry bar, closed at bar 3's close.
    {"TimeExitAtTheClose", R"({"exit_after_bars":2,"take_profit_pct":50})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {100, 102, 99, 101}, {101, 104, 100, 103}, {103, 110, 103, 109}},
     103, 3, "time_exit", 30},
    {"StopBeforeTimeExitInTheSameBar", R"({"exit_after_bars":1,"stop_loss_pct":5})",
     {{100, 100, 100, 100}, {100, 101, 99, 100}, {100, 100, 94, 96}, {96, 96, 96, 96}}, 95, 2, "stop_loss", -50},
};

// The name field becomes the test's name, so it may hold only letters, digits and underscores, as
// gtest requires; in the last case one bar would close at bar 2's close of 96, but its low of 94
// reaches the stop at 95 first.
INSTANTIATE_TEST_SUITE_P(Cases, ExitsInsideBar, testing::ValuesIn(exit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stops and targets in ATRs. Every bar spans 2 around a close of 100, so the
// 2-bar ATR is 2 from bar 2 on; the entry signal of bars 0 and 1 comes before
// the ATR is known and is not acted on, so the trade opens at bar 3.
struct AtrCase {
  const char* name;
  const char* settings;
  Bar exit_bar;  // bar 4
  double exit_price;
  const char* reason;
};

class AtrExits : public testing::TestWithParam<AtrCase> {};

TEST_P(AtrExits, MultiplesOfTheAtrAtTheSignal) {
  json::object o = json::parse(R"({"symbol":"T","timeframe":"1 day","position_size_shares":10,"atr_period":2,
    "entry":[[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"value","value":0}}]]})").as_object();
  const json::value settings = json::parse(GetParam().settings);
  for (const auto& [k, v] : settings.as_object()) o[k] = v;
  // Every flat bar spans 2 around 100, so the ATR is 2 and the entry fills at bar 3's open of 100.
  const Bar flat{100, 101, 99, 100};
  const auto sim = vantrel::BacktestEngine(vantrel::StrategyConfig(o))
                       .simulate(daily({flat, flat, flat, flat, GetParam().exit_bar, flat}));
  ASSERT_FALSE(sim.trades.empty());
  const auto& t = sim.trades.front();
  EXPECT_EQ(t.entry_bar, 3u);
  EXPECT_EQ(t.exit_bar, 4u);
  EXPECT_NEAR(t.exit_price, GetParam().exit_price, 1e-9);
  EXPECT_EQ(t.exit_reason, GetParam().reason);
}

// Levels from entry 100 with an ATR of 2: stop 1.5 ATR below at 97, target 2 ATR above at 104,
// short stop 1 ATR above at 102, short target 3 ATR below at 94. Against 2% (98) the ATR stop of
// 97 is farther, so 98 counts; against 10% (110) the 1 ATR target at 102 is nearer.
const AtrCase atr_cases[] = {
    {"LongStop", R"({"stop_loss_atr":1.5})", {100, 101, 96.5, 98}, 97, "stop_loss"},
    {"LongTarget", R"({"take_profit_atr":2})", {100, 104.5, 99.5, 104}, 104, "take_profit"},
    {"ShortStop", R"({"direction":"short","stop_loss_atr":1})", {100, 102.5, 99.5, 102}, 102, "stop_loss"},
    {"ShortTarget", R"({"direction":"short","take_profit_atr":3})", {100, 100.5, 93, 95}, 94, "take_profit"},
    // With a percentage too, the stop nearer the entry is the one that counts.
    {"NearerOfPercentAndAtrStop", R"({"stop_loss_atr":1.5,"stop_loss_pct":2})", {100, 101, 96.5, 98}, 98, "stop_loss"},
    {"NearerOfPercentAndAtrTarget", R"({"take_profit_atr":1,"take_profit_pct":10})", {100, 104.5, 99.5, 104}, 102,
     "take_profit"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtrExits, testing::ValuesIn(atr_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BacktestEngine, ShiftedOperandsReadEarlierBars) {
  // Enter when the close is above yesterday's, leave when it is below the close two bars back.
  const vantrel::StrategyConfig config(json::parse(R"({"symbol":"T","timeframe":"1 day","position_size_shares":1,
    "entry":[[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"close","shift":1}}]],
    "exit":[[{"left":{"indicator":"close"},"op":"below","right":{"indicator":"close","shift":2}}]]})").as_object());
  // Bar 0 has no earlier close to compare with and bar 1's 9 is below 10, so bar 2 gives the first
  // entry signal; exits fill at the next open, here 8.
  const auto sim = vantrel::BacktestEngine(config).simulate(
      daily({{10, 10, 10, 10}, {9, 9, 9, 9}, {11, 11, 11, 11}, {12, 12, 12, 12}, {10.5, 10.5, 10.5, 10.5},
             {8, 8, 8, 8}, {8, 8, 8, 8}}));
  ASSERT_EQ(sim.trades.size(), 1u);
  EXPECT_EQ(sim.trades[0].entry_bar, 3u);  // 11 > 9 at bar 2
  EXPECT_EQ(sim.trades[0].exit_bar, 5u);   // 10.5 < 11 at bar 4; 12 < 9 at bar 3 was false
  EXPECT_EQ(sim.trades[0].exit_reason, "signal");
}

// A made-up but price-like series: a slow wave plus a fast one.
vantrel::BarTable wave(std::size_t n) {
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    // The slow term repeats about every 57 bars and the fast one about every 14, so crossings and
    // RSI swings happen many times in 200 bars.
    const double c = 100 + 10 * std::sin(x / 9) + 3 * std::sin(x / 2.3);
    // Open 0.4 below the close, high 1.1 above it and low 1.3 below it keep both open and close
    // inside the bar's range.
    bars.push_back({c - 0.4, c + 1.1, c - 1.3, c});
  }
  return daily(bars);
}

TEST(BacktestEngine, LaterBarsDoNotChangeEarlierDecisions) {
  const vantrel::StrategyConfig config(json::parse(R"({"symbol":"T","timeframe":"1 day","stop_loss_pct":4,
    "entry":[[{"left":{"indicator":"ema","period":5},"op":"crosses_above","right":{"indicator":"sma","period":12}}]],
    "exit":[[{"left":{"indicator":"rsi","period":6},"op":"above","right":{"indicator":"value","value":65}}]]})").as_object());
  const vantrel::BacktestEngine engine(config);
  const auto table = wave(200);
  const auto before = engine.simulate(table);
  ASSERT_GE(before.trades.size(), 4u);

  const std::size_t cut = 120;
  auto changed = table;
  // From bar 120 on every price is scaled, while nothing before it changes.
  for (std::size_t i = cut; i < changed.size(); ++i) {
    changed.open[i] *= 1.7;
    changed.high[i] *= 1.9;
    changed.low[i] *= 0.5;
    changed.close[i] *= 0.6;
  }
  const auto after = engine.simulate(changed);
  // Equity through bar 119 must match exactly; a decision that read a later bar would shift it.
  for (std::size_t i = 0; i < cut; ++i) ASSERT_DOUBLE_EQ(after.equity[i], before.equity[i]) << "bar " << i;
  std::size_t compared = 0;
  // Only trades closed before the cut are compared, in order, and at least two must exist so the
  // check is never empty.
  for (std::size_t k = 0; k < before.trades.size() && before.trades[k].exit_bar < cut; ++k, ++compared) {
    ASSERT_LT(k, after.trades.size());
    EXPECT_EQ(after.trades[k].entry_bar, before.trades[k].entry_bar);
    EXPECT_EQ(after.trades[k].exit_bar, before.trades[k].exit_bar);
    // Exact equality holds because the same bars feed the same arithmetic.
    EXPECT_EQ(after.trades[k].profit, before.trades[k].profit);
  }
  EXPECT_GE(compared, 2u);
  // The changed tail must reach the engine; otherwise the equal early values would prove nothing.
  EXPECT_NE(after.equity.back(), before.equity.back());
}

TEST(BacktestEngine, EquityCurveIsThinned) {
  const vantrel::StrategyConfig config(close_crosses(100));
  const json::value result = vantrel::BacktestEngine(config).run(wave(5000));
  const json::array& curve = result.at("equity_curve").as_array();
  // 5000 bars are cut to between 250 and 300 points, with the first and last bar kept so the curve
  // spans the whole period.
  EXPECT_LE(curve.size(), 300u);
  EXPECT_GE(curve.size(), 250u);
  EXPECT_EQ(curve.front().at("time"), result.at("period").at("start"));
  EXPECT_EQ(curve.back().at("time"), result.at("period").at("end"));
}

}  // namespace
