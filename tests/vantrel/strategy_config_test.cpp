// StrategyConfig: built member by member, refusing what it does not know.
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "vantrel/schemas.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

// The smallest configuration the tests accept: only symbol, timeframe and one entry alternative
// with one condition. Every other member is left to StrategyConfig's defaults, and each refusal
// case below changes just one member of it.
const char* const minimal = R"({"symbol":"AAPL","timeframe":"1 day",
  "entry":[[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"value","value":10}}]]})";

// Returns a fresh copy of the minimal object with one member set to the parsed JSON text, or
// removed when value_json is null. For example, with("symbol", nullptr) yields an object without
// "symbol", which must be refused as missing. Parsing on each call keeps the cases from sharing
// one object.
json::object with(const char* member, const char* value_json) {
  json::object o = json::parse(minimal).as_object();
  // json::parse takes JSON text, so a string value must carry its own quotes, as in "\"5\"".
  if (value_json) o[member] = json::parse(value_json);
  else o.erase(member);
  return o;
}

TEST(StrategyConfig, ReadsSymbolAndTimeframe) {
  // slippage_pct is set while direction is left out, so the check below shows that "long" is the
  // default direction.
  const vantrel::StrategyConfig config(with("slippage_pct", "0.05"));
  EXPECT_EQ(config.symbol, "AAPL");
  EXPECT_EQ(config.timeframe, "1 day");
  EXPECT_EQ(config.slippage_pct, 0.05);
  EXPECT_EQ(config.direction, "long");
  ASSERT_EQ(config.entry.size(), 1u);
  // entry is a list of alternatives, each a list of conditions. [0][0] is the single condition of
  // the minimal entry, whose right operand is the constant 10.
  EXPECT_EQ(config.entry[0][0].right.value, 10.0);
}

TEST(StrategyConfig, WritesBackWhatTheParserGave) {
  const json::object fields = vantrel::parse_strategy(json::value(
      "Short $SPY on hourly bars when MACD(8, 21, 5) crosses below its signal line or the close drops below the "
      "lower Bollinger Band (10, 1.5); cover when RSI is below 35. 2% trailing stop, 20 shares, commission 0.05%."));
  // Comparing as json::value checks that to_json writes back every member parse_strategy produced,
  // with the same values and no extra members.
  EXPECT_EQ(json::value(vantrel::StrategyConfig(fields).to_json()), json::value(fields));
}

TEST(StrategyConfig, AtrExitsAndShiftsRoundTrip) {
  json::object fields = with("stop_loss_atr", "2");
  fields["take_profit_atr"] = 3.5;
  fields["atr_period"] = 10;
  fields["exit_after_bars"] = 7;
  fields["exit"] = json::parse(R"([[{"left":{"indicator":"close"},"op":"below","right":{"indicator":"low","shift":1}}]])");
  const vantrel::StrategyConfig config(fields);
  EXPECT_EQ(config.stop_loss_atr, 2.0);
  EXPECT_EQ(config.atr_period, 10);
  EXPECT_EQ(config.exit_after_bars, 7);
  EXPECT_EQ(config.exit[0][0].right.shift, 1);
  const json::object back = config.to_json();
  EXPECT_EQ(back.at("take_profit_atr"), 3.5);
  EXPECT_EQ(back.at("exit_after_bars"), 7);
  // Reading back what to_json wrote and writing it again must give the same object, so the ATR
  // exits, the time exit and the shift survive a second round trip.
  EXPECT_EQ(json::value(vantrel::StrategyConfig(back).to_json()), json::value(back));
  // Defaults: no ATR exits, a 14-bar ATR, no time exit, no shift written.
  const json::object plain = vantrel::StrategyConfig(json::parse(minimal).as_object()).to_json();
  // Unset optional exits are written as JSON null rather than left out, so at() still finds them.
  EXPECT_TRUE(plain.at("stop_loss_atr").is_null());
  EXPECT_EQ(plain.at("atr_period"), 14);
  EXPECT_TRUE(plain.at("exit_after_bars").is_null());
  // An operand given without a shift is written without one.
  EXPECT_FALSE(plain.at("entry").at(0).at(0).at("left").as_object().contains("shift"));
}

struct Refused {
  const char* member;
  const char* value_json;  // nullptr: the member is removed
  // The exact text ConfigError::what() must return. Nested fields are named by their path, such as
  // exit[0][0].left.period.
  const char* message;
};

class RefusesConfig : public testing::TestWithParam<Refused> {};

TEST_P(RefusesConfig, SaysWhichField) {
  try {
    vantrel::StrategyConfig config(with(GetParam().member, GetParam().value_json));
    // Reached only when the constructor returns, that is, when the bad value was accepted.
    FAIL() << "accepted " << GetParam().member;
  } catch (const vantrel::ConfigError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

// Each row changes one member of the minimal config and gives the message expected. Together the
// rows cover unknown, missing, wrongly typed and out-of-range members, and paths into nested
// conditions.
const Refused refused[] = {
    {"leverage", "2", "unknown strategy field 'leverage'"},
    {"symbol", "5", "strategy field 'symbol' must be a non-empty text"},
    {"symbol", nullptr, "strategy field 'symbol' is missing"},
    {"timeframe", nullptr, "strategy field 'timeframe' is missing"},
    {"entry", nullptr, "strategy field 'entry' is missing"},
    {"entry", "[]", "strategy field 'entry' must hold at least one alternative"},
    {"entry", "[[]]", "strategy field 'entry[0]' must hold at least one condition"},
    {"stop_loss_pct", "\"5\"", "strategy field 'stop_loss_pct' must be a number"},
    {"stop_loss_pct", "120", "strategy field 'stop_loss_pct' must be below 100"},
    {"position_size_pct", "0", "strategy field 'position_size_pct' must be greater than zero"},
    {"commission_pct", "-1", "strategy field 'commission_pct' must not be negative"},
    {"initial_capital", "null", "strategy field 'initial_capital' must be a number"},
    {"direction", "\"sideways\"", "strategy field 'direction' must be long or short"},
    {"exit", "{}", "strategy field 'exit' must be a list"},
    {"exit", R"([[{"left":{"indicator":"vwap"},"op":"above","right":{"indicator":"close"}}]])",
     "strategy field 'exit[0][0].left.indicator' names no known indicator: vwap"},
    {"exit", R"([[{"left":{"indicator":"sma"},"op":"above","right":{"indicator":"close"}}]])",
     "strategy field 'exit[0][0].left.period' is missing"},
    {"exit", R"([[{"left":{"indicator":"sma","period":2.5},"op":"above","right":{"indicator":"close"}}]])",
     "strategy field 'exit[0][0].left.period' must be a whole number of bars"},
    {"exit", R"([[{"left":{"indicator":"close","period":5},"op":"above","right":{"indicator":"open"}}]])",
     "strategy field 'exit[0][0].left.period' is not a member of a close operand"},
    {"exit", R"([[{"left":{"indicator":"close"},"op":"equals","right":{"indicator":"open"}}]])",
     "strategy field 'exit[0][0].op' must be crosses_above, crosses_below, above or below"},
    {"exit", R"([[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"open"},"when":1}]])",
     "strategy field 'exit[0][0].when' is not a condition member"},
    {"exit",
     R"([[{"left":{"indicator":"macd","fast":12,"slow":26,"signal":9,"output":"upper"},"op":"above","right":{"indicator":"open"}}]])",
     "strategy field 'exit[0][0].left.output' must be line, signal or histogram"},
    {"exit", R"([[{"left":{"indicator":"close","shift":-1},"op":"above","right":{"indicator":"open"}}]])",
     "strategy field 'exit[0][0].left.shift' must be a whole number of bars"},
    {"exit", R"([[{"left":{"indicator":"close"},"op":"above","right":{"indicator":"value","value":1,"shift":1}}]])",
     "strategy field 'exit[0][0].right.shift' is not a member of a value operand"},
    {"stop_loss_atr", "0", "strategy field 'stop_loss_atr' must be greater than zero"},
    {"take_profit_atr", "\"2\"", "strategy field 'take_profit_atr' must be a number"},
    {"atr_period", "0", "strategy field 'atr_period' must be a whole number of bars"},
    {"exit_after_bars", "2.5", "strategy field 'exit_after_bars' must be a whole number of bars"},
};

// Runs SaysWhichField once for each row of refused.
INSTANTIATE_TEST_SUITE_P(Fields, RefusesConfig, testing::ValuesIn(refused));

}  // namespace
