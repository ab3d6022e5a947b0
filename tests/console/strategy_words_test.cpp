// The strategy said back in words: the configurations the strategy reader makes
// from the documented example prompts, and the fields and operands a newer engine
// may add, which must show as "name = value" rather than vanish or break the page.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "strategy_words.hpp"

namespace {

namespace json = boost::json;
using Sentences = std::vector<std::string>;

// Parses the configuration text and hands its object to the word writer; as_object throws when the
// text is not a JSON object.
Sentences said(std::string_view config) { return report::strategy_in_words(json::parse(config).as_object()); }

// One configuration and the sentences it must give, compared as a whole vector, so order and count
// both matter.
struct Case {
  // Readable case label, turned into the test name below.
  const char* name;
  const char* config;
  // Expected sentences in the order they must appear.
  Sentences words;
};

// Configurations as the reader writes them for the example prompts of its guide.
const Case reader_cases[] = {
    {"crossover, long, every default",
     R"({"symbol": "AAPL", "timeframe": "1 day", "direction": "long",
         "entry": [[{"left": {"indicator": "sma", "period": 50}, "op": "crosses_above",
                     "right": {"indicator": "sma", "period": 200}}]],
         "exit": [[{"left": {"indicator": "sma", "period": 50}, "op": "crosses_below",
                    "right": {"indicator": "sma", "period": 200}}]],
         "stop_loss_pct": null, "take_profit_pct": null, "trailing_stop_pct": null,
         "position_size_pct": 100.0, "position_size_shares": null, "initial_capital": 100000.0,
         "commission_pct": 0.0, "commission_per_trade": 0.0, "slippage_pct": 0.0})",
     {"Goes long AAPL on 1 day bars.", "Buys when SMA(50) crosses above SMA(200).",
      "Sells when SMA(50) crosses below SMA(200).", "Puts 100% of the cash into each trade.",
      "Starts with 100,000 in cash.", "No commission.", "No slippage."}},
    {"RSI and EMA with stop and target",
     R"({"symbol": "TSLA", "timeframe": "1 hour", "direction": "long",
         "entry": [[{"left": {"indicator": "rsi", "period": 14}, "op": "below", "right": {"indicator": "value", "value": 30.0}},
                    {"left": {"indicator": "close"}, "op": "above", "right": {"indicator": "ema", "period": 200}}]],
         "exit": [[{"left": {"indicator": "rsi", "period": 14}, "op": "crosses_above", "right": {"indicator": "value", "value": 70.0}}]],
         "stop_loss_pct": 5.0, "take_profit_pct": 10.0})",
     {"Goes long TSLA on 1 hour bars.", "Buys when RSI(14) is below 30 and the close is above EMA(200).",
      "Sells when RSI(14) crosses above 70.", "Stop loss 5% below the entry price.",
      "Takes profit 10% above the entry price."}},
    {"short MACD with trailing stop and costs",
     R"({"symbol": "SPY", "timeframe": "30 mins", "direction": "short",
         "entry": [[{"left": {"indicator": "macd", "fast": 12, "slow": 26, "signal": 9, "output": "line"}, "op": "crosses_below",
                     "right": {"indicator": "macd", "fast": 12, "slow": 26, "signal": 9, "output": "signal"}}]],
         "exit": [[{"left": {"indicator": "macd", "fast": 12, "slow": 26, "signal": 9, "output": "histogram"}, "op": "above",
                    "right": {"indicator": "value", "value": 0}}]],
         "stop_loss_pct": 3.0, "take_profit_pct": 6.5, "trailing_stop_pct": 2.0, "position_size_pct": 25.0,
         "initial_capital": 50000.0, "commission_pct": 0.1, "commission_per_trade": 0.0, "slippage_pct": 0.05})",
     {"Goes short SPY on 30 mins bars.",
      "Sells short when MACD(12, 26, 9) crosses below the signal line of MACD(12, 26, 9).",
      "Buys to cover when the histogram of MACD(12, 26, 9) is above 0.", "Stop loss 3% above the entry price.",
      "Takes profit 6.5% below the entry price.", "Trailing stop 2% above the lowest price since the entry.",
      "Puts 25% of the cash into each trade.", "Starts with 50,000 in cash.", "Commission 0.1% of each fill's value.",
      "Slippage 0.05% on market fills."}},
    {"breakout with a share count; alternatives joined by or",
     R"({"symbol": "NVDA", "timeframe": "5 mins", "direction": "long",
         "entry": [[{"left": {"indicator": "close"}, "op": "crosses_above", "right": {"indicator": "highest_high", "period": 20}}],
                   [{"left": {"indicator": "low"}, "op": "below", "right": {"indicator": "bollinger", "period": 20, "width": 2.5, "output": "lower"}}]],
         "exit": [[{"left": {"indicator": "close"}, "op": "crosses_below", "right": {"indicator": "lowest_low", "period": 10}}]],
         "position_size_pct": 100.0, "position_size_shares": 100.0, "initial_capital": 2500.5,
         "commission_pct": 0.0, "commission_per_trade": 1.0})",
     {"Goes long NVDA on 5 mins bars.",
      "Buys when the close crosses above the highest high of the 20 bars before, or when the low is below the "
      "lower Bollinger Band (20, 2.5).",
      "Sells when the close crosses below the lowest low of the 10 bars before.", "Trades 100 shares each time.",
      "Starts with 2,500.50 in cash.", "Commission 1 per fill."}},
};

// The reader's cases show how fields map to sentences: null or absent stop, target and trailing
// fields say nothing; zero costs say "No commission." and "No slippage."; a short direction turns
// "Buys" and "Sells" into "Sells short" and "Buys to cover" and puts the stop above the entry;
// inner conditions join with "and" and outer alternatives with ", or when"; position_size_shares,
// when set, replaces the percentage sentence; and money is grouped with commas, so 2500.5 reads
// 2,500.50.
class ReaderConfigurations : public testing::TestWithParam<Case> {};

// Every sentence, and only those, must come out, in order.
TEST_P(ReaderConfigurations, ReadAsSentences) { EXPECT_EQ(said(GetParam().config), GetParam().words); }

// The label becomes the test name, keeping only letters and digits because gtest accepts only
// alphanumerics and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Examples, ReaderConfigurations, testing::ValuesIn(reader_cases),
                         [](const auto& info) {
                           std::string name;
                           // The cast keeps std::isalnum defined for bytes above 127, which are
                           // negative as plain char on many platforms.
                           for (const char c : std::string_view(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           // Example: "crossover, long, every default" becomes
                           // crossoverlongeverydefault.
                           return name;
                         });

// What a newer engine may send: fields and operand members these words do not know.
const Case newer_cases[] = {
    {"new fields after the known ones, in the reply's order; unset ones say nothing",
     R"({"symbol": "KO", "timeframe": "1 day", "direction": "long", "stop_loss_atr": 2.0, "take_profit_atr": null,
         "atr_period": 14, "exit_after_bars": 10, "stop_loss_pct": 4.0})",
     {"Goes long KO on 1 day bars.", "Stop loss 4% below the entry price.", "stop_loss_atr = 2", "atr_period = 14",
      "exit_after_bars = 10"}},
    {"an operand member with no words follows the operand",
     R"({"entry": [[{"left": {"indicator": "close", "shift": 1}, "op": "above",
                     "right": {"indicator": "sma", "period": 20, "shift": 2}}]]})",
     {"Enters when the close (shift = 1) is above SMA(20) (shift = 2)."}},
    {"an indicator with no words shows all its members",
     R"({"exit": [[{"left": {"indicator": "vwap", "period": 5, "anchor": "session"}, "op": "crosses_below",
                    "right": {"indicator": "sma"}}]]})",
     {"Exits when vwap(period = 5, anchor = session) crosses below sma()."}},
    {"a comparison with no words is shown as it came",
     R"({"entry": [[{"left": {"indicator": "close"}, "op": "touches", "right": {"indicator": "value", "value": 100}}]]})",
     {"Enters when the close [op = touches] 100."}},
    {"a known field of another kind than expected",
     R"({"symbol": 7, "stop_loss_pct": "five", "entry": "when it rains", "exit": [[{"left": {"indicator": "close"}}]],
         "direction": "sideways", "initial_capital": {"amount": 5}})",
     {"symbol = 7", "stop_loss_pct = five", "entry = when it rains",
      R"(exit = [[{"left":{"indicator":"close"}}]])", "direction = sideways", R"(initial_capital = {"amount":5})"}},
    {"nothing at all", "{}", {}},
};

// These cases show the fallbacks: unknown fields follow the known sentences as "name = value" in
// the reply's order and say nothing when null; 2.0 prints as 2; texts lose their quotes while
// arrays and objects print as compact JSON; an unknown operand member follows its operand in
// parentheses; an unknown indicator lists its members; an unknown op shows in brackets; and with
// no direction the verbs are "Enters" and "Exits".
class NewerConfigurations : public testing::TestWithParam<Case> {};

// The same whole-vector comparison as the reader's cases, so an unknown field that vanishes or
// repeats fails.
TEST_P(NewerConfigurations, ShowWhatHasNoWordsAsNameAndValue) { EXPECT_EQ(said(GetParam().config), GetParam().words); }

// These labels hold commas and semicolons, so the names use the case index instead.
INSTANTIATE_TEST_SUITE_P(Fields, NewerConfigurations, testing::ValuesIn(newer_cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
