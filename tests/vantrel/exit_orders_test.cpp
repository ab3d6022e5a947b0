// Stops, targets and trailing stops: each number goes with its own label,
// whether it stands before the label ("3% sl") or after it ("sl 3%"), and a
// number that could go with two labels is refused rather than guessed.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <string>

#include "vantrel/schemas.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

// One rule pair, so that only the exit orders differ from case to case.
const std::string rules = "Buy SPY when RSI(14) < 30, sell when RSI(14) > 70. ";

json::object exit_orders_of(const std::string& prompt) {
  const json::object got = vantrel::StrategyConfig(vantrel::parse_strategy(json::value(prompt))).to_json();
  json::object orders;
  for (const char* field : {"stop_loss_pct", "take_profit_pct", "trailing_stop_pct", "stop_loss_atr", "take_profit_atr",
                            "atr_period"})
    if (!got.at(field).is_null()) orders[field] = got.at(field).is_int64() ? got.at(field).to_number<double>() : got.at(field);
  return orders;
}

struct Orders {
  const char* words;
  const char* expected;  // every exit order set, as JSON; atr_period is always there (14 by default)
};

class ReadsExitOrders : public testing::TestWithParam<Orders> {};

TEST_P(ReadsExitOrders, EachNumberWithItsLabel) {
  for (const std::string& prompt : {rules + GetParam().words, std::string(GetParam().words) + ". " + rules}) {
    SCOPED_TRACE(prompt);
    json::object expected = json::parse(GetParam().expected).as_object();
    if (!expected.contains("atr_period")) expected["atr_period"] = 14.0;
    EXPECT_EQ(json::value(exit_orders_of(prompt)), json::value(expected)) << json::serialize(exit_orders_of(prompt));
  }
}

const Orders orders[] = {
    // The number after its label, before it, and the two mixed.
    {"sl 3% tp 6%", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"3% sl 6% tp", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"tp 6% sl 3%", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"6% tp 3% sl", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"stop loss 3%, 6% take profit", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"a 3% stop loss and a take profit of 6%", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"6% profit target 3% stop", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
    {"sl 1.5 tp 3", R"({"stop_loss_pct":1.5,"take_profit_pct":3.0})"},
    // The sign that says which way from the entry.
    {"Profit target: +5%. Stop: -2%", R"({"stop_loss_pct":2.0,"take_profit_pct":5.0})"},
    {"stop -1.5%, tp +4%", R"({"stop_loss_pct":1.5,"take_profit_pct":4.0})"},
    // Three labels in a row, either way round.
    {"2% sl 4% tp 1% trail", R"({"stop_loss_pct":2.0,"take_profit_pct":4.0,"trailing_stop_pct":1.0})"},
    {"sl 2% tp 4% trail 1%", R"({"stop_loss_pct":2.0,"take_profit_pct":4.0,"trailing_stop_pct":1.0})"},
    // "trailing stop" holds the word "stop": the longer label is the one written.
    {"trailing stop 2%, 5% stop loss", R"({"stop_loss_pct":5.0,"trailing_stop_pct":2.0})"},
    {"a 2% trailing stop and a 5% stop", R"({"stop_loss_pct":5.0,"trailing_stop_pct":2.0})"},
    // Multiples of the ATR, alone and beside percentages.
    {"tp 3x atr sl 1.5x atr", R"({"stop_loss_atr":1.5,"take_profit_atr":3.0})"},
    {"3x atr tp 1.5x atr sl", R"({"stop_loss_atr":1.5,"take_profit_atr":3.0})"},
    {"sl 2% target 3x ATR", R"({"stop_loss_pct":2.0,"take_profit_atr":3.0})"},
    {"2.5x ATR stop, 2% trailing stop", R"({"stop_loss_atr":2.5,"trailing_stop_pct":2.0})"},
    // The ATR length, wherever it is written.
    {"Use a 3 ATR stop loss with ATR(10) and a 2% take profit",
     R"({"stop_loss_atr":3.0,"take_profit_pct":2.0,"atr_period":10.0})"},
    {"stop 2x ATR(21)", R"({"stop_loss_atr":2.0,"atr_period":21.0})"},
    {"stop at 2x ATR using a 10-period ATR", R"({"stop_loss_atr":2.0,"atr_period":10.0})"},
    {"stop at 2x ATR. ATR length 10", R"({"stop_loss_atr":2.0,"atr_period":10.0})"},
    {"stop at 2x ATR. The ATR period is 7 bars", R"({"stop_loss_atr":2.0,"atr_period":7.0})"},
    {"stop at 2x ATR. Use ATR 10", R"({"stop_loss_atr":2.0,"atr_period":10.0})"},
    {"target 4x ATR, with the ATR measured over 20 days", R"({"take_profit_atr":4.0,"atr_period":20.0})"},
    // Both labels first, then both numbers in the same order.
    {"tp/sl 4%/2%", R"({"stop_loss_pct":2.0,"take_profit_pct":4.0})"},
    {"sl/tp: 1/3", R"({"stop_loss_pct":1.0,"take_profit_pct":3.0})"},
    // The ATR named before its label, its multiple after.
    {"ATR stop 3x, ATR(20)", R"({"stop_loss_atr":3.0,"atr_period":20.0})"},
    {"atr(10) 2x stop", R"({"stop_loss_atr":2.0,"atr_period":10.0})"},
    {"ATR target 4x", R"({"take_profit_atr":4.0})"},
    {"a 2x ATR stop and a 4x ATR target, both on ATR(10)",
     R"({"stop_loss_atr":2.0,"take_profit_atr":4.0,"atr_period":10.0})"},
    // "percent" written out, and "stop out at".
    {"stop out at 3 percent", R"({"stop_loss_pct":3.0})"},
    {"exit with a trailing stop of 4 percent", R"({"trailing_stop_pct":4.0})"},
    {"a 2 pct stop and a 5 percent target", R"({"stop_loss_pct":2.0,"take_profit_pct":5.0})"},
    // The ATR of the stop named with its length after the multiple.
    {"with a stop at 3 times that same 10-day ATR", R"({"stop_loss_atr":3.0,"atr_period":10.0})"},
    {"stop at 2x the 20-period ATR", R"({"stop_loss_atr":2.0,"atr_period":20.0})"},
    // A trailing stop's chat label.
    {"tsl 5%", R"({"trailing_stop_pct":5.0})"},
    {"3% tsl, sl 6%", R"({"stop_loss_pct":6.0,"trailing_stop_pct":3.0})"},
    // The ATR named before the first order is the unit of the next order's multiple in the phrase.
    {"ATR(10) stop 2.5x, target 5x", R"({"stop_loss_atr":2.5,"take_profit_atr":5.0,"atr_period":10.0})"},
    {"atr target 4x and stop 2x", R"({"stop_loss_atr":2.0,"take_profit_atr":4.0})"},
    // N is the ATR in turtle speak, where the ATR is named.
    {"2N stop (ATR 20)", R"({"stop_loss_atr":2.0,"atr_period":20.0})"},
    {"stop 1.5 N, ATR length 10", R"({"stop_loss_atr":1.5,"atr_period":10.0})"},
    // The ATR in the label, its number ending the phrase; the length run into the name.
    {"Risk control is an ATR stop of 2", R"({"stop_loss_atr":2.0})"},
    {"ATR target of 3, ATR stop of 1.5", R"({"stop_loss_atr":1.5,"take_profit_atr":3.0})"},
    {"sl 1.5 ATR, atr10", R"({"stop_loss_atr":1.5,"atr_period":10.0})"},
    // A stop said as capping the loss, misspelt, trailed, or labelled with its unit.
    {"I'd cap the loss at 3 percent", R"({"stop_loss_pct":3.0})"},
    {"limit losses to 2%", R"({"stop_loss_pct":2.0})"},
    {"take profit 2%, stop lose 1%", R"({"stop_loss_pct":1.0,"take_profit_pct":2.0})"},
    {"I also trail a 2.5% stop behind it", R"({"trailing_stop_pct":2.5})"},
    {"an ATR-based stop at three times the ATR", R"({"stop_loss_atr":3.0})"},
    {"stop 2x ATR, where ATR is the 10 day version rather than the usual 14", R"({"stop_loss_atr":2.0,"atr_period":10.0})"},
    // The stop said as what each trade risks, in ATRs or percent of the price.
    {"Risk 2 ATR per position as the stop", R"({"stop_loss_atr":2.0})"},
    {"I'll risk 1.5% as my stop loss", R"({"stop_loss_pct":1.5})"},
    // A trailing stop's other chat label; a decimal comma before the percent.
    {"TS 2.5%", R"({"trailing_stop_pct":2.5})"},
    {"stop 2,5% tp 4,25%", R"({"stop_loss_pct":2.5,"take_profit_pct":4.25})"},
    // What the stop is for, between its number and its name; a gain named beside the stop; the ATR named
    // after the first multiple, for the bare one after it.
    {"a 1.5 ATR protective stop", R"({"stop_loss_atr":1.5})"},
    {"a 3% hard stop", R"({"stop_loss_pct":3.0})"},
    {"stop at 1.5%, and a gain of 3%", R"({"stop_loss_pct":1.5,"take_profit_pct":3.0})"},
    {"stop 2x atr(20), target 5x", R"({"stop_loss_atr":2.0,"take_profit_atr":5.0,"atr_period":20.0})"},
    // Why the order is there, or what it is like, said beside it.
    {"I'd rather not hold it forever if it runs against me, so a 3% stop", R"({"stop_loss_pct":3.0})"},
    {"Stop 0.5%. I know, the stop is tight", R"({"stop_loss_pct":0.5})"},
};

INSTANTIATE_TEST_SUITE_P(Words, ReadsExitOrders, testing::ValuesIn(orders));

// "Sell if it hits a 5% target": the price reaching a stop or a target is that order, not a
// rule of its own whose line would have to be guessed from the rules before.
TEST(ExitOrders, ThePriceHittingAStopOrTargetAddsNoRule) {
  struct Case {
    const char* words;
    const char* orders;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Sell if it hits a 5% profit target.", R"({"take_profit_pct":5.0})"},
           {"I sell after 7 bars, or if it hits a 5% profit target.", R"({"take_profit_pct":5.0})"},
           {"Exit when price reaches a 3% stop or a 6% target.", R"({"stop_loss_pct":3.0,"take_profit_pct":6.0})"},
           {"get out once the price touches a 2% stop loss", R"({"stop_loss_pct":2.0})"}}) {
    const std::string prompt = std::string("Buy SPY when the close crosses above the 10-day EMA. ") + c.words;
    SCOPED_TRACE(prompt);
    const json::object got = vantrel::StrategyConfig(vantrel::parse_strategy(json::value(prompt))).to_json();
    EXPECT_EQ(got.at("exit"), json::array()) << json::serialize(got);
    json::object expected = json::parse(c.orders).as_object();
    expected["atr_period"] = 14.0;
    EXPECT_EQ(json::value(exit_orders_of(prompt)), json::value(expected));
  }
}

// "Sell at 15% profit or 8% loss", "or earlier if a 4% stop gets hit": the trade's gain or loss
// named as the way out is a target or a stop, and adds no rule. A gain within bars ("after a 10%
// gain in a day") is a move of the price, which the reader refuses rather than guess.
TEST(ExitOrders, AGainOrLossNamedAsTheWayOutIsATargetOrAStop) {
  struct Case {
    const char* words;
    const char* orders;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Sell at 15% profit or 8% loss.", R"({"take_profit_pct":15.0,"stop_loss_pct":8.0})"},
           {"exit on a 4% loss, take 10% profit", R"({"take_profit_pct":10.0,"stop_loss_pct":4.0})"},
           {"Cover at a 6% gain.", R"({"take_profit_pct":6.0})"},
           {"I'll exit after 5 days, or earlier if a 4% stop gets hit.", R"({"stop_loss_pct":4.0})"},
           {"Exit after 6 bars or when my 3% stop is hit, whichever comes first.", R"({"stop_loss_pct":3.0})"},
           {"Hold 10 bars, or sooner if the 2x ATR stop is triggered.", R"({"stop_loss_atr":2.0})"},
           {"Sell 12% up or 6% down.", R"({"take_profit_pct":12.0,"stop_loss_pct":6.0})"},
           {"Exit after 20 bars, or earlier if the take profit of 2% hits.", R"({"take_profit_pct":2.0})"},
           // The amount, then its label; a stop kept, or used by someone else.
           {"She uses 2 ATR for the stop and 4 ATR for the target.", R"({"stop_loss_atr":2.0,"take_profit_atr":4.0})"},
           {"3% as my trailing stop.", R"({"trailing_stop_pct":3.0})"},
           {"Sell after 9 bars, and keep a 6% trailing stop.", R"({"trailing_stop_pct":6.0})"},
           {"Stop at 3x ATR, with the ATR measured over 20 days rather than the usual 14.",
            R"({"stop_loss_atr":3.0,"atr_period":20.0})"}}) {
    const std::string prompt = std::string("Buy SPY when the close crosses above the 10-day EMA. ") + c.words;
    SCOPED_TRACE(prompt);
    const json::object got = vantrel::StrategyConfig(vantrel::parse_strategy(json::value(prompt))).to_json();
    EXPECT_EQ(got.at("exit"), json::array()) << json::serialize(got);
    json::object expected = json::parse(c.orders).as_object();
    if (!expected.contains("atr_period")) expected["atr_period"] = 14.0;
    EXPECT_EQ(json::value(exit_orders_of(prompt)), json::value(expected));
  }
  for (const char* words : {"Sell after a 10% gain in a day.", "Sell at a 5% profit or a 7% profit.",
                            "Exit when the stop gets hit.", "Sell when the close is 4% below the entry and the stop is hit."}) {
    const std::string prompt = std::string("Buy SPY when the close crosses above the 10-day EMA. ") + words;
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// "No stop", "she never uses a stop loss": an order said to be absent adds nothing; given all the same
// ("3% stop. No stop loss."), the prompt says two things and is refused rather than read as one of them.
TEST(ExitOrders, AnOrderSaidToBeAbsentIsNoneAndMustNotBeGiven) {
  struct Case {
    const char* words;
    const char* orders;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"No stops, no targets.", R"({})"},
           {"He doesn't use a stop, but he does take profit at 2%.", R"({"take_profit_pct":2.0})"},
           {"No stop loss, only a 5% trailing stop.", R"({"trailing_stop_pct":5.0})"},
           {"We never use a target. 2x ATR stop.", R"({"stop_loss_atr":2.0})"}}) {
    const std::string prompt = std::string("Buy SPY when the close crosses above the 10-day EMA. Sell after 5 bars. ") + c.words;
    SCOPED_TRACE(prompt);
    json::object expected = json::parse(c.orders).as_object();
    expected["atr_period"] = 14.0;
    EXPECT_EQ(json::value(exit_orders_of(prompt)), json::value(expected));
  }
  for (const char* words : {"3% stop. No stop loss.", "I don't want any stop. sl 2%", "tp 4%, no take profit",
                            "no trailing stop, trail 3%", "Stop at 2x ATR. She doesn't use stops."}) {
    const std::string prompt = std::string("Buy SPY when the close crosses above the 10-day EMA. Sell after 5 bars. ") + words;
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// A number standing between two labels with nothing to tell which it belongs
// to, or two numbers wanting one label, is refused.
TEST(ExitOrders, RefusesANumberThatCouldGoWithTwoLabels) {
  for (const char* words :
       {"stop 3% target", "tp 3% sl", "3% stop loss 4%", "sl 2 3% tp 4%", "stop 2x ATR target", "sl/stop 2%/3%",
        // A multiple with no ATR named before it in the phrase, or N where no ATR is named.
        "stop 2.5x, target 5x", "2N stop", "ATR(10) stop 2.5x. Target 5x.", "stop 2x ATR. Target 5x.",
        // A gain not named beside a stop, or said within a time.
        "gain of 4%", "stop 2%, and a gain of 5% in a day",
        // The ATR stop's number in another unit; a gain capped is no stop.
        "an ATR stop of 2 days", "cap the gain at 3%"}) {
    const std::string prompt = rules + words;
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// A remark on holding or on the stop is no way out: without an order or an exit rule, the prompt is refused.
TEST(ExitOrders, ARemarkOnHoldingIsNoWayOut) {
  for (const char* prompt : {"Buy SPY when RSI(14) < 30. I'd rather not hold it forever.",
                             "Buy SPY when RSI(14) < 30. I know, the stop is tight.",
                             // Not holding forever, with no order said after it, asks for an exit not written.
                             "Buy SPY when RSI(14) < 30, sell when RSI(14) > 70. I'd rather not hold it forever."}) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// A stop said as a share of the account is sizing by risk, and one said from the high may trail:
// neither is a stop below the entry. Adding to a winner is no exit order the engine has.
TEST(ExitOrders, RefusesStopsThatAreNotBelowTheEntry) {
  for (const char* words : {"stop 3% of the account", "a stop loss of 2 percent of my equity", "1% of capital stop",
                            // Risk said of the account, or without saying it is the stop, sizes by risk.
                            "risk 1% of the account as a stop", "risk 2 ATR on each trade", "risk 1% per trade with a 3% stop",
                            "size it so that a 2 ATR stop equals 1% of my account", "the stop is 0.5% of equity",
                            "a 2% stop from the high", "stop 3% off the peak", "Pyramid into winners.",
                            "stop +2%", "target -5%"}) {
    const std::string prompt = rules + words;
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

TEST(ExitOrders, RefusesTwoATRLengthsAndDaysOnIntradayBars) {
  for (const char* prompt : {
           "Buy SPY when RSI(14) < 30, sell when RSI(14) > 70. 3x ATR(10) stop, the ATR length is 20.",
           "Buy SPY on hourly bars when RSI(14) < 30, sell when RSI(14) > 70. 2x ATR stop with a 10-day ATR.",
       }) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// An ATR compared in a rule keeps its own length; it is no stop's length.
TEST(ExitOrders, AnATRInARuleIsNotTheStopsLength) {
  const json::object got = vantrel::parse_strategy(json::value(
      "Buy SPY when RSI(14) < 30, sell when ATR(10) > 2.5. Stop 2x ATR(20)."));
  EXPECT_EQ(got.at("atr_period"), json::value(20));
  EXPECT_EQ(json::serialize(got.at("exit")),
            R"([[{"left":{"indicator":"atr","period":10},"op":"above","right":{"indicator":"value","value":2.5E0}}]])");
}

// A stop in ATRs without a length, beside a rule on an ATR of another length,
// could mean either ATR: refused. Beside the usual 14 bars there is no doubt.
TEST(ExitOrders, AnATRStopWithoutLengthBesideAnotherATRIsRefused) {
  EXPECT_THROW(vantrel::parse_strategy(json::value("Buy SPY when RSI(14) < 30, sell when ATR(10) > 2.5. Stop 2x ATR.")),
               vantrel::StrategyParseError);
  const json::object got =
      vantrel::parse_strategy(json::value("Buy SPY when RSI(14) < 30, sell when ATR(14) > 2.5. Stop 2x ATR."));
  EXPECT_EQ(got.at("atr_period"), json::value(14));
  EXPECT_EQ(got.at("stop_loss_atr"), json::value(2.0));
  // The usual ATR(14) in a rule beside another length: the stop's plain ATR is the usual one.
  const json::object both = vantrel::parse_strategy(
      json::value("Buy SPY when ATR(14) < ATR(50) and RSI(14) < 30, sell when RSI(14) > 70. 1.5 ATR stop."));
  EXPECT_EQ(both.at("atr_period"), json::value(14));
  EXPECT_EQ(both.at("stop_loss_atr"), json::value(1.5));
  EXPECT_THROW(vantrel::parse_strategy(
                   json::value("Buy SPY when ATR(20) < ATR(50) and RSI(14) < 30, sell when RSI(14) > 70. 1.5 ATR stop.")),
               vantrel::StrategyParseError);
}

}  // namespace
