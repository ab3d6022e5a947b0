// parse_strategy against prompts written the way traders write them.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/schemas.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

struct Readable {
  const char* prompt;
  const char* expected;  // the members that must come out, as JSON
};

class ReadsStrategy : public testing::TestWithParam<Readable> {};

TEST_P(ReadsStrategy, GivesTheConfiguration) {
  const json::object fields = vantrel::parse_strategy(json::value(GetParam().prompt));
  const json::object expected = json::parse(GetParam().expected).as_object();
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(fields.contains(key)) << key;
    EXPECT_EQ(fields.at(key), value) << key << " was " << json::serialize(fields.at(key));
  }
  // What the parser gives is always a valid configuration.
  EXPECT_NO_THROW(vantrel::StrategyConfig{fields});
}

#define SMA(n) R"({"indicator":"sma","period":)" #n "}"
#define EMA(n) R"({"indicator":"ema","period":)" #n "}"
#define RSI(n) R"({"indicator":"rsi","period":)" #n "}"
#define VALUE(x) R"({"indicator":"value","value":)" #x "}"
#define CLOSE R"({"indicator":"close"})"
#define MACD(out) R"({"indicator":"macd","fast":12,"slow":26,"signal":9,"output":")" out "\"}"
#define BB(out) R"({"indicator":"bollinger","period":20,"width":2.0,"output":")" out "\"}"
#define COND(l, op, r) R"({"left":)" l R"(,"op":")" op R"(","right":)" r "}"

const Readable readable[] = {
    {"Buy AAPL when the 50-day SMA crosses above the 200-day SMA, sell when the 50-day SMA crosses below the "
     "200-day SMA. Daily bars.",
     R"({"symbol":"AAPL","timeframe":"1 day","direction":"long",
         "entry":[[)" COND(SMA(50), "crosses_above", SMA(200)) R"(]],
         "exit":[[)" COND(SMA(50), "crosses_below", SMA(200)) R"(]],
         "stop_loss_pct":null,"take_profit_pct":null,"trailing_stop_pct":null,
         "position_size_pct":100.0,"initial_capital":100000.0,"commission_pct":0.0,"slippage_pct":0.0})"},
    {"$TSLA hourly: go long when RSI(14) drops below 30 and price is above the 200 EMA; exit when RSI rises above "
     "70. 5% stop loss, 10% take profit.",
     R"({"symbol":"TSLA","timeframe":"1 hour","direction":"long",
         "entry":[[)" COND(RSI(14), "crosses_below", VALUE(30.0)) "," COND(CLOSE, "above", EMA(200)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_above", VALUE(70.0)) R"(]],
         "stop_loss_pct":5.0,"take_profit_pct":10.0,"trailing_stop_pct":null})"},
    {"Short $SPY on the 30-minute chart when MACD crosses below its signal line; cover when MACD crosses above the "
     "signal line. Use a 2% trailing stop and 25% of equity per trade. Commission 0.1%, slippage 5 bps, starting "
     "capital $50,000.",
     R"({"symbol":"SPY","timeframe":"30 mins","direction":"short",
         "entry":[[)" COND(MACD("line"), "crosses_below", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) R"(]],
         "trailing_stop_pct":2.0,"position_size_pct":25.0,"commission_pct":0.1,"slippage_pct":0.05,
         "initial_capital":50000.0})"},
    {"Trade NVDA on 5m bars. Enter when close breaks above the 20-bar high. Exit when close drops below the 10-bar "
     "low. Buy 100 shares each time, $1 commission per trade.",
     R"({"symbol":"NVDA","timeframe":"5 mins","direction":"long",
         "entry":[[)" COND(CLOSE, "crosses_above", R"({"indicator":"highest_high","period":20})") R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", R"({"indicator":"lowest_low","period":10})") R"(]],
         "position_size_shares":100.0,"commission_per_trade":1.0})"},
    {"When RSI falls below 25, buy MSFT. When RSI rises above 75, sell. Weekly candles, initial capital 25k.",
     R"({"symbol":"MSFT","timeframe":"1 week",
         "entry":[[)" COND(RSI(14), "crosses_below", VALUE(25.0)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_above", VALUE(75.0)) R"(]],
         "initial_capital":25000.0})"},
    {"Buy QQQ if price closes above the upper Bollinger Band (20, 2) or MACD histogram > 0; sell if price is below "
     "the middle band. 1-hour bars, 0.5% slippage, $2 per trade.",
     R"({"symbol":"QQQ","timeframe":"1 hour",
         "entry":[[)" COND(CLOSE, "above", BB("upper")) "],[" COND(MACD("histogram"), "above", VALUE(0.0)) R"(]],
         "exit":[[)" COND(CLOSE, "below", BB("middle")) R"(]],
         "slippage_pct":0.5,"commission_per_trade":2.0})"},
    {"Buy $amd when the 9 EMA crosses over the 21 EMA with a 3% stop and a 6% target, exit when the 9 EMA crosses "
     "under the 21 EMA. 15-minute bars. Position size 50%.",
     R"({"symbol":"AMD","timeframe":"15 mins",
         "entry":[[)" COND(EMA(9), "crosses_above", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(9), "crosses_below", EMA(21)) R"(]],
         "stop_loss_pct":3.0,"take_profit_pct":6.0,"position_size_pct":50.0})"},
    {"ticker: ko. Buy when the 10 sma is above the 30 sma and RSI 7 < 40, then sell when ATR(10) > 2.5 or close < "
     "the 30 sma. No commissions.",
     R"({"symbol":"KO","timeframe":"1 day",
         "entry":[[)" COND(SMA(10), "above", SMA(30)) "," COND(RSI(7), "below", VALUE(40.0)) R"(]],
         "exit":[[)" COND(R"({"indicator":"atr","period":10})", "above", VALUE(2.5)) "],[" COND(CLOSE, "below", SMA(30)) R"(]],
         "commission_pct":0.0})"},
};

INSTANTIATE_TEST_SUITE_P(Prompts, ReadsStrategy, testing::ValuesIn(readable));

// Prompts in the words traders use rather than the grammar's: each must give
// exactly the configuration written beside it (the fields not named keep
// their defaults).
struct Written {
  const char* prompt;
  const char* config;  // the configuration's non-default fields
};

class ReadsTradersWords : public testing::TestWithParam<Written> {};

TEST_P(ReadsTradersWords, GivesExactlyThisStrategy) {
  json::object expected = json::parse(GetParam().config).as_object();
  if (!expected.contains("timeframe")) expected["timeframe"] = "1 day";
  const json::object got = vantrel::StrategyConfig(vantrel::parse_strategy(json::value(GetParam().prompt))).to_json();
  EXPECT_EQ(json::value(got), json::value(vantrel::StrategyConfig(expected).to_json())) << json::serialize(got);
}

#define SHIFTED(column, n) R"({"indicator":")" column R"(","shift":)" #n "}"
#define HIST R"({"indicator":"macd","fast":12,"slow":26,"signal":9,"output":"histogram"})"
#define SMA50_200(op) "[[" COND(SMA(50), op, SMA(200)) "]]"
#define MACD817(out) R"({"indicator":"macd","fast":8,"slow":17,"signal":9,"output":")" out "\"}"

const Written written[] = {
    // "it" is what the sentence is about; two rules in one sentence.
    {"Go long NVDA when RSI(5) dips under 20 and exit once it gets back over 60.",
     R"({"symbol":"NVDA","entry":[[)" COND(RSI(5), "crosses_below", VALUE(20)) R"(]],
         "exit":[[)" COND(RSI(5), "crosses_above", VALUE(60)) "]]}"},
    // A cross back: the same two lines the other way.
    {"Buy TSLA when the close crosses above the 30-day SMA. Close when it crosses back under.",
     R"({"symbol":"TSLA","entry":[[)" COND(CLOSE, "crosses_above", SMA(30)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", SMA(30)) "]]}"},
    // An arrow, a lower-case ticker after $, and the reverse cross of a state.
    {"$ko weekly: EMA(8) > EMA(21) → long, exit on the reverse cross",
     R"({"symbol":"KO","timeframe":"1 week","entry":[[)" COND(EMA(8), "above", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(8), "crosses_below", EMA(21)) "]]}"},
    // The condition first, the exit before the entry.
    {"If the MACD histogram turns negative I get out. I buy AMD when the MACD histogram turns positive.",
     R"({"symbol":"AMD","entry":[[)" COND(HIST, "crosses_above", VALUE(0)) R"(]],
         "exit":[[)" COND(HIST, "crosses_below", VALUE(0)) "]]}"},
    // A habit, and a level reached.
    {"Every time the close dips under the lower band I buy IWM, and I sell when the close reaches the middle band.",
     R"({"symbol":"IWM","entry":[[)" COND(CLOSE, "crosses_below", BB("lower")) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_above", BB("middle")) "]]}"},
    // A filter in a sentence of its own joins the entry.
    {"Only take trades while price is above the 100-day EMA. Then buy DIA when RSI(3) falls below 15. Sell when "
     "RSI(3) tops 70.",
     R"({"symbol":"DIA","entry":[[)" COND(CLOSE, "above", EMA(100)) "," COND(RSI(3), "crosses_below", VALUE(15)) R"(]],
         "exit":[[)" COND(RSI(3), "crosses_above", VALUE(70)) "]]}"},
    // Spelled-out indicators, and costs in shorthand.
    {"Buy shares of xom when the relative strength index over 9 periods is below 25 and the close is above a 30-bar "
     "simple average; sell when the 9-period RSI exceeds 60. fees of 0.05%, 10bp slip, $2 comms",
     R"({"symbol":"XOM","entry":[[)" COND(RSI(9), "below", VALUE(25)) "," COND(CLOSE, "above", SMA(30)) R"(]],
         "exit":[[)" COND(RSI(9), "crosses_above", VALUE(60)) R"(]],
         "commission_pct":0.05,"slippage_pct":0.1,"commission_per_trade":2})"},
    // A named pattern on its own: a death cross enters a short.
    {"death cross on QQQ, weekly, 8% stop",
     R"({"symbol":"QQQ","timeframe":"1 week","direction":"short","entry":)" SMA50_200("crosses_below") R"(,
         "stop_loss_pct":8})"},
    // A company's name, the previous bar, ATR exits and a time exit.
    {"Buy Microsoft shares on the 2H chart when the close is above the previous close and above the 50 EMA. Stop at "
     "2x ATR, target 3 ATR, exit after 12 bars.",
     R"({"symbol":"MSFT","timeframe":"2 hours",
         "entry":[[)" COND(CLOSE, "above", SHIFTED("close", 1)) "," COND(CLOSE, "above", EMA(50)) R"(]],
         "stop_loss_atr":2,"take_profit_atr":3,"exit_after_bars":12})"},
    // A ticker as written wins over the name; fast and slow beside their lengths.
    {"Nvidia (NVDA) on the 30m: buy when the fast 9 EMA crosses up through the slow 21 EMA, out when the 9 EMA < "
     "21 EMA",
     R"({"symbol":"NVDA","timeframe":"30 mins","entry":[[)" COND(EMA(9), "crosses_above", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(9), "below", EMA(21)) "]]}"},
    // A fund described around its ticker, and the bare "20-day" average.
    {"Buy the Nasdaq-100 ETF QQQ when price closes over the 20-day; sell when it closes under the 20-day.",
     R"({"symbol":"QQQ","entry":[[)" COND(CLOSE, "above", SMA(20)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(20)) "]]}"},
    // Yesterday's high and the close some bars ago.
    {"Buy DIA when the close is above yesterday's high, sell when the close is below the close 3 days ago.",
     R"({"symbol":"DIA","entry":[[)" COND(CLOSE, "above", SHIFTED("high", 1)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SHIFTED("close", 3)) "]]}"},
    // "It" is what the rule is about, not the last value named in it.
    {"Buy AAPL when RSI(14) crosses above 30 and MACD > 0. Sell when it falls below 70.",
     R"({"symbol":"AAPL","entry":[[)" COND(RSI(14), "crosses_above", VALUE(30)) "," COND(MACD("line"), "above", VALUE(0)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_below", VALUE(70)) "]]}"},
    // A cross back is the cross of the value compared with this one, not of the last condition.
    {"Buy SPY when the close crosses above the 50 SMA and RSI > 50. Sell when it crosses back below.",
     R"({"symbol":"SPY","entry":[[)" COND(CLOSE, "crosses_above", SMA(50)) "," COND(RSI(14), "above", VALUE(50)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", SMA(50)) "]]}"},
    // Each keyword takes the number after it: the target is 3 ATRs, the stop 1.5.
    {"spy: buy when rsi(14) < 30, tp 3x atr sl 1.5x atr",
     R"({"symbol":"SPY","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"take_profit_atr":3,"stop_loss_atr":1.5})"},
    // The golden cross enters, the death cross leaves.
    {"AMZN: golden cross in, death cross out, 0.1% comm",
     R"({"symbol":"AMZN","entry":)" SMA50_200("crosses_above") R"(,"exit":)" SMA50_200("crosses_below") R"(,
         "commission_pct":0.1})"},    // One comparison with several values; the name after the last length goes with every one.
    {"Buy SPY when the close is above both the 50-day and the 200-day EMA and RSI(14) falls below 40. Sell when "
     "the close is below the 20 and 50 SMA.",
     R"({"symbol":"SPY","entry":[[)" COND(CLOSE, "above", EMA(50)) "," COND(CLOSE, "above", EMA(200)) ","
         COND(RSI(14), "crosses_below", VALUE(40)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(20)) "," COND(CLOSE, "below", SMA(50)) "]]}"},
    // Two lines compared together, and "both" meaning the two just compared.
    {"Buy NKE when the MACD line crosses above the signal line while both are below zero. Sell when both the 20 "
     "EMA and the 50 EMA are below the 200 EMA.",
     R"({"symbol":"NKE","entry":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) ","
         COND(MACD("line"), "below", VALUE(0)) "," COND(MACD("signal"), "below", VALUE(0)) R"(]],
         "exit":[[)" COND(EMA(20), "below", EMA(200)) "," COND(EMA(50), "below", EMA(200)) "]]}"},
    // A pair of averages named on its own, then its bullish and bearish crosses.
    {"My uncle trades Exxon with a 20/50 EMA crossover, buying on the bullish cross and selling on the bearish one.",
     R"({"symbol":"XOM","entry":[[)" COND(EMA(20), "crosses_above", EMA(50)) R"(]],
         "exit":[[)" COND(EMA(20), "crosses_below", EMA(50)) "]]}"},
    // A cross without a way takes the entry's; "50/200" before a golden cross are its lengths.
    {"tsla 1h - 9/21 ema cross long, exit on cross back, 2% trail",
     R"({"symbol":"TSLA","timeframe":"1 hour","entry":[[)" COND(EMA(9), "crosses_above", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(9), "crosses_below", EMA(21)) R"(]],"trailing_stop_pct":2})"},
    {"COST daily, 20/100 golden cross, 15% TP, 7% SL.",
     R"({"symbol":"COST","entry":[[)" COND(SMA(20), "crosses_above", SMA(100)) R"(]],"take_profit_pct":15,
         "stop_loss_pct":7})"},
    // A slope is the line against itself a bar (or some bars) back, adjective or verb.
    {"Buy LLY when the close is above a rising 50-day SMA. Sell when the 50-day SMA is lower than it was 5 bars ago.",
     R"({"symbol":"LLY","entry":[[)" COND(CLOSE, "above", SMA(50)) "," COND(SMA(50), "above", R"({"indicator":"sma","period":50,"shift":1})") R"(]],
         "exit":[[)" COND(SMA(50), "below", R"({"indicator":"sma","period":50,"shift":5})") "]]}"},
    // Chatter before the rule, and a loose idea defined by the words after it.
    {"The strategy I have in mind for Pfizer is to wait for the 20-day EMA to cross above the 50-day EMA and then "
     "buy. So I want to get out when momentum fades, which I'll define as the close crossing below the 50-day EMA.",
     R"({"symbol":"PFE","entry":[[)" COND(EMA(20), "crosses_above", EMA(50)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", EMA(50)) "]]}"},
    // "After X" adds nothing when the rule's cross back implies X.
    {"On Chevron (CVX), after the close drops below the lower Bollinger Band, I buy when the close comes back above "
     "it. I sell when the close reaches the upper band.",
     R"({"symbol":"CVX","entry":[[)" COND(CLOSE, "crosses_above", BB("lower")) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_above", BB("upper")) "]]}"},
    // Conditions said first, then "when both are true"; an explanation after a condition is an aside.
    {"For XOM a 2-period RSI below 10 tends to mark lows, as long as the close is above the 200-day SMA. So buy "
     "when both are true, and sell when the close is above the 5-day SMA.",
     R"({"symbol":"XOM","entry":[[)" COND(RSI(2), "below", VALUE(10)) "," COND(CLOSE, "above", SMA(200)) R"(]],
         "exit":[[)" COND(CLOSE, "above", SMA(5)) "]]}"},
    // "Otherwise flat" and "sell when it isn't" end the trade when the one state of the entry ends.
    {"IWM weekly: be long when the close is above the 10-week SMA, otherwise stay in cash.",
     R"({"symbol":"IWM","timeframe":"1 week","entry":[[)" COND(CLOSE, "above", SMA(10)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(10)) "]]}"},
    {"Buy SMH when the 12-day EMA is above the 26-day EMA, sell when it isn't.",
     R"({"symbol":"SMH","entry":[[)" COND(EMA(12), "above", EMA(26)) R"(]],"exit":[[)" COND(EMA(12), "below", EMA(26)) "]]}"},
    // "I stay long" is a long entry; "that line" is the level or the average just named.
    {"MSFT weekly: whenever the close is above the 40-week SMA I stay long, and when it closes below that line I'm out.",
     R"({"symbol":"MSFT","timeframe":"1 week","entry":[[)" COND(CLOSE, "above", SMA(40)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(40)) "]]}"},
    {"AMD: buy when RSI(14) crosses above 30, sell when it falls back below that line.",
     R"({"symbol":"AMD","entry":[[)" COND(RSI(14), "crosses_above", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_below", VALUE(30)) "]]}"},
    // A death cross after a golden cross of named lengths is the same pair the other way.
    {"amd: buy the 20/50 sma golden cross, sell the death cross",
     R"({"symbol":"AMD","entry":[[)" COND(SMA(20), "crosses_above", SMA(50)) R"(]],
         "exit":[[)" COND(SMA(20), "crosses_below", SMA(50)) "]]}"},
    // "A -> buy if B" is A and B; "+" joins too; "from below" says the way.
    {"sbux daily: close dips under 50ema -> buy if close > 200ema + rsi(14) < 50. sell when rsi crosses 70 from below",
     R"({"symbol":"SBUX","entry":[[)" COND(CLOSE, "crosses_below", EMA(50)) "," COND(CLOSE, "above", EMA(200)) ","
         COND(RSI(14), "below", VALUE(50)) R"(]],"exit":[[)" COND(RSI(14), "crosses_above", VALUE(70)) "]]}"},
    // Minutes and hours in bars of their size; 60-minute bars are hourly.
    {"Buy KO on 60-minute bars when RSI(14) < 30 and hold for 3 hours. Slippage is about 5 basis points.",
     R"({"symbol":"KO","timeframe":"1 hour","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],
         "exit_after_bars":3,"slippage_pct":0.05})"},
    {"Buy AMD on 5-minute bars when the close breaks above the 30-minute high. Hold each trade for 1 hour.",
     R"({"symbol":"AMD","timeframe":"5 mins",
         "entry":[[)" COND(CLOSE, "crosses_above", R"({"indicator":"highest_high","period":6})") R"(]],
         "exit_after_bars":12})"},
    // "The 5-minute RSI" on 5-minute bars names the chart, not a length; "30 minutes ago" is 6 bars back.
    {"Buy SPY on 5-minute bars when the 5-minute RSI drops below 30 and the close is above the close 30 minutes ago. "
     "Sell 30 minutes later.",
     R"({"symbol":"SPY","timeframe":"5 mins",
         "entry":[[)" COND(RSI(14), "crosses_below", VALUE(30)) "," COND(CLOSE, "above", SHIFTED("close", 6)) R"(]],
         "exit_after_bars":6})"},
    // "I" opening a prompt is the pronoun, not a ticker.
    {"I buy AAPL when RSI(2) < 10 and sell when RSI(2) > 70.",
     R"({"symbol":"AAPL","entry":[[)" COND(RSI(2), "below", VALUE(10)) R"(]],"exit":[[)" COND(RSI(2), "above", VALUE(70)) "]]}"},
    // The role named as a noun; "the opposite" of a one-condition rule.
    {"Use hourly candles on AMZN. The signal to buy is the MACD line crossing above the signal line. Sell when the "
     "opposite happens.",
     R"({"symbol":"AMZN","timeframe":"1 hour","entry":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_below", MACD("signal")) "]]}"},
    // MACD lengths after the name's part, after the condition, or as three numbers in a row.
    {"Buy QQQ when the MACD line (8, 17, 9) crosses above the signal line, sell when the MACD line crosses below the "
     "signal line. 2% stop.",
     R"({"symbol":"QQQ","entry":[[)" COND(MACD817("line"), "crosses_above", MACD817("signal")) R"(]],
         "exit":[[)" COND(MACD817("line"), "crosses_below", MACD817("signal")) R"(]],"stop_loss_pct":2})"},
    {"hourly SPY: long on MACD hist turning positive (8/17/9), exit when hist turns negative. SL 1%",
     R"({"symbol":"SPY","timeframe":"1 hour","entry":[[)" COND(MACD817("histogram"), "crosses_above", VALUE(0)) R"(]],
         "exit":[[)" COND(MACD817("histogram"), "crosses_below", VALUE(0)) R"(]],"stop_loss_pct":1})"},
    {"dia 30 min, buy when hist turns positive (macd 8 17 9), sell when it turns negative, trail 1%",
     R"({"symbol":"DIA","timeframe":"30 mins","entry":[[)" COND(MACD817("histogram"), "crosses_above", VALUE(0)) R"(]],
         "exit":[[)" COND(MACD817("histogram"), "crosses_below", VALUE(0)) R"(]],"trailing_stop_pct":1})"},
    {"Short SPY when the histogram of the MACD (8, 17, 9) crosses below zero. Cover after 12 bars.",
     R"({"symbol":"SPY","direction":"short","entry":[[)" COND(MACD817("histogram"), "crosses_below", VALUE(0)) R"(]],
         "exit_after_bars":12})"},
    {"nvda daily: long when macd 8/17/9 line crosses above signal, out when line crosses below signal. 2% sl",
     R"({"symbol":"NVDA","entry":[[)" COND(MACD817("line"), "crosses_above", MACD817("signal")) R"(]],
         "exit":[[)" COND(MACD817("line"), "crosses_below", MACD817("signal")) R"(]],"stop_loss_pct":2})"},
    // A cross back that also says its way, or the line it crosses back over.
    {"QQQ 1h - buy 9 EMA crossing above 21 EMA, exit on the cross back down. SL 1.5%",
     R"({"symbol":"QQQ","timeframe":"1 hour","entry":[[)" COND(EMA(9), "crosses_above", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(9), "crosses_below", EMA(21)) R"(]],"stop_loss_pct":1.5})"},
    {"tsla 5m short when price crosses under the 20ema, cover on cross back above 20ema, sl 1%",
     R"({"symbol":"TSLA","timeframe":"5 mins","direction":"short","entry":[[)" COND(CLOSE, "crosses_below", EMA(20)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_above", EMA(20)) R"(]],"stop_loss_pct":1})"},
    // The previous bar's column without the "'s"; shares as "shs"; sizes and amounts in chat shorthand.
    {"JPM 10 min / 50 shs / buy close > prev bar high / sell close < prev bar low / $2 comms",
     R"({"symbol":"JPM","timeframe":"10 mins","entry":[[)" COND(CLOSE, "above", SHIFTED("high", 1)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SHIFTED("low", 1)) R"(]],"position_size_shares":50,"commission_per_trade":2})"},
    {"QQQ 20m: long when close > EMA(20). exit close < EMA(20). size 25%. capital 500k",
     R"({"symbol":"QQQ","timeframe":"20 mins","entry":[[)" COND(CLOSE, "above", EMA(20)) R"(]],
         "exit":[[)" COND(CLOSE, "below", EMA(20)) R"(]],"position_size_pct":25,"initial_capital":500000})"},
    {"Put 50% of the account in each trade. Buy AMD when the close crosses above the 20 SMA, sell when it crosses "
     "below. Start the account at $20,000.",
     R"({"symbol":"AMD","entry":[[)" COND(CLOSE, "crosses_above", SMA(20)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", SMA(20)) R"(]],"position_size_pct":50,"initial_capital":20000})"},
    {"Buy JPM when the close crosses above the 30-bar high. Exit after 15 bars. 0.25% stop, plus $0.50 in commission "
     "per trade.",
     R"({"symbol":"JPM","entry":[[)" COND(CLOSE, "crosses_above", R"({"indicator":"highest_high","period":30})") R"(]],
         "exit_after_bars":15,"stop_loss_pct":0.25,"commission_per_trade":0.5})"},
    // Holding limits said in other words.
    {"Trade DIS on 1-second bars: buy when the close crosses above the EMA(100), sell when the close crosses below "
     "the EMA(100), and hold no more than 300 bars.",
     R"({"symbol":"DIS","timeframe":"1 secs","entry":[[)" COND(CLOSE, "crosses_above", EMA(100)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", EMA(100)) R"(]],"exit_after_bars":300})"},
    {"Trade IWM on the daily chart: buy when the close is below yesterday's low and sell after holding for 3 days.",
     R"({"symbol":"IWM","entry":[[)" COND(CLOSE, "below", SHIFTED("low", 1)) R"(]],"exit_after_bars":3})"},
    // A bar size standing alone as a phrase; a size said in the middle of a rule.
    {"GLD 1 month: buy close > 12 SMA, exit on close < 12 SMA",
     R"({"symbol":"GLD","timeframe":"1 month","entry":[[)" COND(CLOSE, "above", SMA(12)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(12)) "]]}"},
    {"Buy AMD when the price is below the lower Bollinger band (20, 2) on the 30-minute chart and the RSI(14) is below "
     "30. Sell when the price reaches the middle band.",
     R"({"symbol":"AMD","timeframe":"30 mins","entry":[[)" COND(CLOSE, "below", BB("lower")) "," COND(RSI(14), "below", VALUE(30)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_above", BB("middle")) "]]}"},
    // "either ... or"; the role as a noun ("short entry", "short setup:", "a long position").
    {"Buy AMZN when the close is above the 20-day SMA. Exit when either the close falls below the 50-day SMA or the "
     "RSI(14) goes above 80.",
     R"({"symbol":"AMZN","entry":[[)" COND(CLOSE, "above", SMA(20)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", SMA(50)) "],[" COND(RSI(14), "crosses_above", VALUE(80)) "]]}"},
    {"IWM daily - death cross = short entry. cover on golden cross. 5% stop.",
     R"({"symbol":"IWM","direction":"short","entry":)" SMA50_200("crosses_below") R"(,"exit":)" SMA50_200("crosses_above") R"(,
         "stop_loss_pct":5})"},
    {"iwm 4h short setup: rsi(14) crosses below 50 while close < sma(100). cover when rsi(14) gets back above 50. "
     "tp/sl 4%/2%",
     R"({"symbol":"IWM","timeframe":"4 hours","direction":"short",
         "entry":[[)" COND(RSI(14), "crosses_below", VALUE(50)) "," COND(CLOSE, "below", SMA(100)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_above", VALUE(50)) R"(]],"take_profit_pct":4,"stop_loss_pct":2})"},
    {"Enter a long position in JPM when the 12-period EMA crosses above the 26-period EMA. Close the position when "
     "the 12-period EMA crosses below the 26-period EMA.",
     R"({"symbol":"JPM","entry":[[)" COND(EMA(12), "crosses_above", EMA(26)) R"(]],
         "exit":[[)" COND(EMA(12), "crosses_below", EMA(26)) "]]}"},
    // An RSI length as "a period of"; the bar's low "of the day" on daily bars; a heading that is no sizing.
    {"Buy DIS when the RSI with a period of 10 goes below 25, sell when it goes above 60.",
     R"({"symbol":"DIS","entry":[[)" COND(RSI(10), "crosses_below", VALUE(25)) R"(]],
         "exit":[[)" COND(RSI(10), "crosses_above", VALUE(60)) "]]}"},
    {"Buy INTC when the low of the day is below the lower Bollinger band (20, 2) and the close is above the lower "
     "band. Sell when the close is above the upper band. Risk management: a trailing stop of 10%.",
     R"({"symbol":"INTC","entry":[[{"left":{"indicator":"low"},"op":"below","right":)" BB("lower") "}," COND(CLOSE, "above", BB("lower")) R"(]],
         "exit":[[)" COND(CLOSE, "above", BB("upper")) R"(]],"trailing_stop_pct":10})"},
    {"wmt 1 week. macd(12,26,9) line above zero and above signal -> long. line below signal -> out. 10% sl",
     R"({"symbol":"WMT","timeframe":"1 week",
         "entry":[[)" COND(MACD("line"), "above", VALUE(0)) "," COND(MACD("line"), "above", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "below", MACD("signal")) R"(]],"stop_loss_pct":10})"},
    // A lower-case ticker after the bar size or after a named cross; the MACD's lengths in a sentence of their own.
    {"hourly bac: buy on close crossing above ema(20), sell on cross back below, tp 1% sl 0.5%",
     R"({"symbol":"BAC","timeframe":"1 hour","entry":[[)" COND(CLOSE, "crosses_above", EMA(20)) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", EMA(20)) R"(]],"take_profit_pct":1,"stop_loss_pct":0.5})"},
    {"golden cross qqq daily, exit death cross, 50k acct",
     R"({"symbol":"QQQ","entry":)" SMA50_200("crosses_above") R"(,"exit":)" SMA50_200("crosses_below") R"(,
         "initial_capital":50000})"},
    {"Let's test the MACD strategy on IBM. The MACD settings are 8, 17 and 9. Go long when the histogram turns "
     "positive, exit when it turns negative.",
     R"({"symbol":"IBM","entry":[[)" COND(MACD817("histogram"), "crosses_above", VALUE(0)) R"(]],
         "exit":[[)" COND(MACD817("histogram"), "crosses_below", VALUE(0)) "]]}"},
    // A bar size after the opening ticker before "macd"; a cross's way said after the line it crosses.
    {"nvda 1 min macd line crosses signal going up = long, out when macd line crosses signal to the downside. 0.3% sl",
     R"({"symbol":"NVDA","timeframe":"1 min","entry":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_below", MACD("signal")) R"(]],"stop_loss_pct":0.3})"},
    // "crosses going down" without a line: the line the rule before crossed.
    {"spy 5 min macd line crosses signal going up = long, crosses going down = exit. 1% sl",
     R"({"symbol":"SPY","timeframe":"5 mins","entry":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_below", MACD("signal")) R"(]],"stop_loss_pct":1})"},
    // A fund described before its ticker; the bands' length written with an article.
    {"I'm shorting the Russell ETF, IWM, on 2-hour bars whenever the close crosses below the lower Bollinger band "
     "with a 20 period and 2.5 standard deviations. I cover when the close gets back above the middle band.",
     R"({"symbol":"IWM","timeframe":"2 hours","direction":"short",
         "entry":[[{"left":{"indicator":"close"},"op":"crosses_below","right":{"indicator":"bollinger","period":20,"width":2.5,"output":"lower"}}]],
         "exit":[[{"left":{"indicator":"close"},"op":"crosses_above","right":{"indicator":"bollinger","period":20,"width":2.5,"output":"middle"}}]]})"},
    // The symbol in apposition between the role and its condition; another alternative after ", or when".
    {"Long Apple, ticker AAPL, on the daily chart when RSI(14) < 30. Exit when RSI(14) > 70, or when the close "
     "crosses below the 50-day SMA.",
     R"({"symbol":"AAPL","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "above", VALUE(70)) "],[" COND(CLOSE, "crosses_below", SMA(50)) "]]}"},
    // A target or a stop said as the trade's move from its entry.
    {"Buy AAPL when RSI(14) < 30. Sell when the stock has gained 8% or lost 4%.",
     R"({"symbol":"AAPL","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"take_profit_pct":8,"stop_loss_pct":4})"},
    {"Buy WMT when RSI(14) < 30, sell when RSI(14) > 70. I'd also bail out if the position ever drops 8% from my entry.",
     R"({"symbol":"WMT","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "above", VALUE(70)) R"(]],"stop_loss_pct":8})"},
    {"Buy DIS when RSI(10) < 25, sell when RSI(10) > 60. I'd like the position to be 200 shares each time, and I'd "
     "rather not lose more than 5% on any trade, so stop me out there.",
     R"({"symbol":"DIS","entry":[[)" COND(RSI(10), "below", VALUE(25)) R"(]],
         "exit":[[)" COND(RSI(10), "above", VALUE(60)) R"(]],"position_size_shares":200,"stop_loss_pct":5})"},
    // The bands' settings in a clause of their own; the trade "taken off".
    {"SPY: when price closes below the lower Bollinger band, using the standard 20 periods and 2.5 standard "
     "deviations, I go long. I take the trade off once price gets back above the middle band.",
     R"({"symbol":"SPY","entry":[[{"left":{"indicator":"close"},"op":"below","right":{"indicator":"bollinger","period":20,"width":2.5,"output":"lower"}}]],
         "exit":[[{"left":{"indicator":"close"},"op":"crosses_above","right":{"indicator":"bollinger","period":20,"width":2.5,"output":"middle"}}]]})"},
    // A share class goes with the company named beside it; its letter is never a ticker of its own.
    {"Trade Berkshire Hathaway class B shares. Buy when RSI(14) < 30 and sell when RSI(14) > 70.",
     R"({"symbol":"BRK.B","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    {"Buy Berkshire Hathaway Class A when RSI(14) < 30, sell when RSI(14) > 70.",
     R"({"symbol":"BRK.A","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    {"Buy Alphabet class-C stock when RSI(14) < 30, sell when RSI(14) > 70.",
     R"({"symbol":"GOOG","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    {"Buy BRK.B (class B) when RSI(14) < 30, sell when RSI(14) > 70.",
     R"({"symbol":"BRK.B","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    // An average named beside a later operand that opens its own comparison stays with that operand:
    // the bare "200d" before it is the simple average, a bare "200" a price.
    {"gld: long when price > 200d and 20ema > 50ema, exit when price < 200d. half equity",
     R"({"symbol":"GLD","entry":[[)" COND(CLOSE, "above", SMA(200)) "," COND(EMA(20), "above", EMA(50)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(200)) R"(]],"position_size_pct":50})"},
    {"qqq: long when close > 50d and 10 ema crosses above 30 ema, out when close < 50d",
     R"({"symbol":"QQQ","entry":[[)" COND(CLOSE, "above", SMA(50)) "," COND(EMA(10), "crosses_above", EMA(30)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(50)) "]]}"},
    {"gld: long when price > 200 and 20ema > 50ema, exit when price < 180.",
     R"({"symbol":"GLD","entry":[[)" COND(CLOSE, "above", VALUE(200)) "," COND(EMA(20), "above", EMA(50)) R"(]],
         "exit":[[)" COND(CLOSE, "below", VALUE(180)) "]]}"},
    // Lengths sharing the name after them when they are one group of values.
    {"Buy SPY when the 20 and 50 EMA are above the 200 SMA; exit on close < 50d",
     R"({"symbol":"SPY","entry":[[)" COND(EMA(20), "above", SMA(200)) "," COND(EMA(50), "above", SMA(200)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SMA(50)) "]]}"},
    // Settings in chat shorthand: an amount in thousands on its own, "exit N bars", ".3%".
    {"xom 1h: buy rsi(14) < 30, sell rsi(14) > 70. 20k, $1/trade",
     R"({"symbol":"XOM","timeframe":"1 hour","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "above", VALUE(70)) R"(]],"initial_capital":20000,"commission_per_trade":1})"},
    {"cat 15m buy when close crosses above 20 ema, exit 4 bars, sl .3%",
     R"({"symbol":"CAT","timeframe":"15 mins","entry":[[)" COND(CLOSE, "crosses_above", EMA(20)) R"(]],
         "exit_after_bars":4,"stop_loss_pct":0.3})"},
    {"Buy KO when RSI(14) < 30. Take profits at 3% and stop out at 2%. Never hold longer than 12 days.",
     R"({"symbol":"KO","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],
         "take_profit_pct":3,"stop_loss_pct":2,"exit_after_bars":12})"},
    {"wmt: buy when close > yday high, sell when close < yday's low",
     R"({"symbol":"WMT","entry":[[)" COND(CLOSE, "above", SHIFTED("high", 1)) R"(]],
         "exit":[[)" COND(CLOSE, "below", SHIFTED("low", 1)) "]]}"},
    {"Buy PG when the close falls below the lower Bollinger band with a 20-period, 2.5 standard deviation setting. "
     "Sell when the close crosses back above the middle band.",
     R"({"symbol":"PG","entry":[[{"left":{"indicator":"close"},"op":"crosses_below","right":{"indicator":"bollinger","period":20,"width":2.5,"output":"lower"}}]],
         "exit":[[{"left":{"indicator":"close"},"op":"crosses_above","right":{"indicator":"bollinger","period":20,"width":2.5,"output":"middle"}}]]})"},
    {"Buy HD when RSI(14) < 30, sell when RSI(14) > 70. Stop at 2 times the 10-period ATR. Slippage on Home Depot is "
     "around 3 basis points.",
     R"({"symbol":"HD","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) R"(]],
         "stop_loss_atr":2,"atr_period":10,"slippage_pct":0.03})"},
    // "crosses back" alone: the cross before, the other way.
    {"QQQ 1h. Long: 9 EMA crosses above 21 EMA. Exit: crosses back.",
     R"({"symbol":"QQQ","timeframe":"1 hour","entry":[[)" COND(EMA(9), "crosses_above", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(9), "crosses_below", EMA(21)) "]]}"},
    {"QQQ: buy when the close crosses above the 50-day SMA. Out when it crosses back.",
     R"({"symbol":"QQQ","entry":[[)" COND(CLOSE, "crosses_above", SMA(50)) R"(]],"exit":[[)" COND(CLOSE, "crosses_below", SMA(50)) "]]}"},
    // "the standard 12, 26, 9 settings" are the MACD's usual lengths; "flips positive" is a turn;
    // "and go flat when ..." a rule of its own.
    {"Buy NVDA when the MACD line crosses above the signal line, sell when it crosses back under. I use the standard "
     "12, 26, 9 settings.",
     R"({"symbol":"NVDA","entry":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_below", MACD("signal")) "]]}"},
    {"jpm daily: macd hist flips positive = long, flips negative = out",
     R"({"symbol":"JPM","entry":[[)" COND(HIST, "crosses_above", VALUE(0)) R"(]],"exit":[[)" COND(HIST, "crosses_below", VALUE(0)) "]]}"},
    {"V daily: be long whenever the close is above the 150-day SMA, and go flat when it closes below.",
     R"({"symbol":"V","entry":[[)" COND(CLOSE, "above", SMA(150)) R"(]],"exit":[[)" COND(CLOSE, "below", SMA(150)) "]]}"},
    // "opens above": the bar's open, said of the stock or its price.
    {"Buy Costco when it opens above the previous day's high. Take profit at 2% and stop out at 1%.",
     R"({"symbol":"COST","entry":[[{"left":{"indicator":"open"},"op":"above","right":)" SHIFTED("high", 1) R"(}]],
         "take_profit_pct":2,"stop_loss_pct":1})"},
    {"Buy COST when the price opens above the 20-day SMA. Sell when the close is below the 20-day SMA.",
     R"({"symbol":"COST","entry":[[{"left":{"indicator":"open"},"op":"above","right":)" SMA(20) R"(}]],
         "exit":[[)" COND(CLOSE, "below", SMA(20)) "]]}"},
    // "macd cross up" is the MACD line over its signal line; "crosses up through zero" still crosses zero.
    {"aapl weekly macd cross up = buy, cross down = sell. trail 7%",
     R"({"symbol":"AAPL","timeframe":"1 week","entry":[[)" COND(MACD("line"), "crosses_above", MACD("signal")) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_below", MACD("signal")) R"(]],"trailing_stop_pct":7})"},
    {"AAPL: buy when the macd crosses up through zero, sell when RSI(14) > 70",
     R"({"symbol":"AAPL","entry":[[)" COND(MACD("line"), "crosses_above", VALUE(0)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    // Bare numbers that are the lengths of the two averages just crossed are those averages.
    {"CAT daily: 3 EMA crosses above 8 EMA -> long. 3 x below 8 -> out.",
     R"({"symbol":"CAT","entry":[[)" COND(EMA(3), "crosses_above", EMA(8)) R"(]],"exit":[[)" COND(EMA(3), "crosses_below", EMA(8)) "]]}"},
    {"TLT: 20 SMA crosses above 50 SMA -> long; 20 crosses below 50 -> flat.",
     R"({"symbol":"TLT","entry":[[)" COND(SMA(20), "crosses_above", SMA(50)) R"(]],"exit":[[)" COND(SMA(20), "crosses_below", SMA(50)) "]]}"},
    // A bare "30-day" crossed back over after a cross of the 30-day EMA is that EMA; elsewhere, an SMA.
    {"Short INTC when the 10-day EMA crosses below the 30-day EMA. Cover when the 10-day EMA crosses back above the 30-day.",
     R"({"symbol":"INTC","direction":"short","entry":[[)" COND(EMA(10), "crosses_below", EMA(30)) R"(]],
         "exit":[[)" COND(EMA(10), "crosses_above", EMA(30)) "]]}"},
    {"Buy INTC when the 10-day EMA crosses above the 30-day EMA. Sell when the close drops below the 50-day.",
     R"({"symbol":"INTC","entry":[[)" COND(EMA(10), "crosses_above", EMA(30)) R"(]],"exit":[[)" COND(CLOSE, "crosses_below", SMA(50)) "]]}"},
    // A fund family's name and a ticker in parentheses go with the ticker; a count of shares with a company.
    {"Buy the Energy Select Sector SPDR (XLE) when the close crosses above the 20-day SMA. Exit when it crosses back under.",
     R"({"symbol":"XLE","entry":[[)" COND(CLOSE, "crosses_above", SMA(20)) R"(]],"exit":[[)" COND(CLOSE, "crosses_below", SMA(20)) "]]}"},
    {"I trade the SPDR S&P 500 ETF SPY: buy when RSI(2) < 10, sell when RSI(2) > 70.",
     R"({"symbol":"SPY","entry":[[)" COND(RSI(2), "below", VALUE(10)) R"(]],"exit":[[)" COND(RSI(2), "above", VALUE(70)) "]]}"},
    {"Buy Ford (ticker F) when RSI(14) < 30 and sell when RSI(14) > 70.",
     R"({"symbol":"F","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    {"Buy 100 shares of Intel whenever the 3-day EMA crosses above the 10-day EMA. Sell on the opposite cross.",
     R"({"symbol":"INTC","position_size_shares":100,"entry":[[)" COND(EMA(3), "crosses_above", EMA(10)) R"(]],
         "exit":[[)" COND(EMA(3), "crosses_below", EMA(10)) "]]}"},
    {"buy 50 shares of qqq when RSI(14) < 30, sell when RSI(14) > 70",
     R"({"symbol":"QQQ","position_size_shares":50,"entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    // Band and MACD settings in the words people use for them.
    {"Buy AMD when the close is above the upper Bollinger Band with a 20-period lookback and 2.5 standard deviations. "
     "Sell when the close is below the middle band.",
     R"({"symbol":"AMD","entry":[[)" COND(CLOSE, "above", R"({"indicator":"bollinger","period":20,"width":2.5,"output":"upper"})") R"(]],
         "exit":[[)" COND(CLOSE, "below", R"({"indicator":"bollinger","period":20,"width":2.5,"output":"middle"})") "]]}"},
    {"TSLA hourly: short when the close crosses below the lower Bollinger Band (20 periods, 2 standard deviations); "
     "cover when the close crosses above the middle band.",
     R"({"symbol":"TSLA","timeframe":"1 hour","direction":"short","entry":[[)" COND(CLOSE, "crosses_below", BB("lower")) R"(]],
         "exit":[[)" COND(CLOSE, "crosses_above", BB("middle")) "]]}"},
    {"nflx 1D buy when close crosses over upper bb 20 2.5, sell when it crosses under the middle band",
     R"({"symbol":"NFLX","entry":[[)" COND(CLOSE, "crosses_above", R"({"indicator":"bollinger","period":20,"width":2.5,"output":"upper"})") R"(]],
         "exit":[[)" COND(CLOSE, "crosses_below", R"({"indicator":"bollinger","period":20,"width":2.5,"output":"middle"})") "]]}"},
    {"AAPL: my entry is MACD with settings 5, 35, 5 crossing above its signal line. My exit is the MACD line crossing "
     "below the signal line.",
     R"({"symbol":"AAPL","entry":[[)" COND(R"({"indicator":"macd","fast":5,"slow":35,"signal":5,"output":"line"})", "crosses_above",
                                           R"({"indicator":"macd","fast":5,"slow":35,"signal":5,"output":"signal"})") R"(]],
         "exit":[[)" COND(R"({"indicator":"macd","fast":5,"slow":35,"signal":5,"output":"line"})", "crosses_below",
                          R"({"indicator":"macd","fast":5,"slow":35,"signal":5,"output":"signal"})") "]]}"},
    // "above it" after "the low is below the band" is the band: the close above its own bar's low says nothing.
    {"Buy INTC when the low is below the lower Bollinger band (20, 2) but the close is above it. Sell when the close "
     "is above the upper band.",
     R"({"symbol":"INTC","entry":[[{"left":{"indicator":"low"},"op":"below","right":)" BB("lower") "}," COND(CLOSE, "above", BB("lower")) R"(]],
         "exit":[[)" COND(CLOSE, "above", BB("upper")) "]]}"},
    {"PFE: buy when the high is above the 50-day SMA while the close is below it, sell after 5 days.",
     R"({"symbol":"PFE","entry":[[{"left":{"indicator":"high"},"op":"above","right":)" SMA(50) "}," COND(CLOSE, "below", SMA(50)) R"(]],
         "exit_after_bars":5})"},
    // A reason without a comparison or a number is talk.
    {"Short DIA when the 50-day SMA crosses below the 200-day SMA, because shorting can get ugly fast. Cover after 40 days.",
     R"({"symbol":"DIA","direction":"short","entry":[[)" COND(SMA(50), "crosses_below", SMA(200)) R"(]],"exit_after_bars":40})"},
    {"I want to buy Amazon when the MACD line goes above zero (standard 12, 26, 9 settings) since I read that's a good "
     "momentum signal, and I'd sell when it goes back below zero.",
     R"({"symbol":"AMZN","entry":[[)" COND(MACD("line"), "crosses_above", VALUE(0)) R"(]],
         "exit":[[)" COND(MACD("line"), "crosses_below", VALUE(0)) "]]}"},
    // A column of the bar before, said with "of"; a band's settings said again as "the same".
    {"Buy F when the low of the bar is below the low of the previous bar and the close is above the close of the prior "
     "bar. Sell after 2 bars.",
     R"({"symbol":"F","entry":[[{"left":{"indicator":"low"},"op":"below","right":)" SHIFTED("low", 1) R"(},
         {"left":{"indicator":"close"},"op":"above","right":)" SHIFTED("close", 1) R"(}]],"exit_after_bars":2})"},
    {"USO: the long entry is a close above the upper Bollinger Band (20, 2). The exit is a close below the lower band "
     "with the same settings.",
     R"({"symbol":"USO","entry":[[)" COND(CLOSE, "above", BB("upper")) R"(]],"exit":[[)" COND(CLOSE, "below", BB("lower")) "]]}"},
    // "being above" is a state; a question may open a chat message before its ticker.
    {"XLF: I buy when RSI(3) < 15, but only with the 50-day SMA being above the 200-day SMA. Sell when RSI(3) > 70.",
     R"({"symbol":"XLF","entry":[[)" COND(RSI(3), "below", VALUE(15)) "," COND(SMA(50), "above", SMA(200)) R"(]],
         "exit":[[)" COND(RSI(3), "above", VALUE(70)) "]]}"},
    {"anyone test this? qqq weekly, buy when close > 40wk sma, sell when close < 40wk sma",
     R"({"symbol":"QQQ","timeframe":"1 week","entry":[[)" COND(CLOSE, "above", SMA(40)) R"(]],"exit":[[)" COND(CLOSE, "below", SMA(40)) "]]}"},
    // The way alone after a cross is that cross the other way; a share-class ticker opens a chat message.
    {"brk.b daily: 20 ema crosses 50 ema up -> long. down -> out. 30% per trade",
     R"({"symbol":"BRK.B","entry":[[)" COND(EMA(20), "crosses_above", EMA(50)) R"(]],"exit":[[)" COND(EMA(20), "crosses_below", EMA(50)) R"(]],
         "position_size_pct":30})"},
    // A filter with nothing before its comparison, after rules about the RSI: a price line compares the price.
    {"dis: buy rsi(2) under 5, sell rsi(2) over 60. only above 200d",
     R"({"symbol":"DIS","entry":[[)" COND(RSI(2), "below", VALUE(5)) "," COND(CLOSE, "above", SMA(200)) R"(]],
         "exit":[[)" COND(RSI(2), "above", VALUE(60)) "]]}"},
    // "opens" with the condition first is still the bar's open.
    {"META: if it opens above the previous day's close, I buy. Sell after 2 days.",
     R"({"symbol":"META","entry":[[{"left":{"indicator":"open"},"op":"above","right":)" SHIFTED("close", 1) R"(}]],"exit_after_bars":2})"},
    // The roles in other words: a hypothetical in the past, "purchase", "liquidate", "take profits when",
    // "exit long when"; a level in parentheses that says what "oversold" means.
    {"What if I bought TSLA every time RSI(14) fell below 25 and sold when it rose above 60?",
     R"({"symbol":"TSLA","entry":[[)" COND(RSI(14), "crosses_below", VALUE(25)) R"(]],"exit":[[)" COND(RSI(14), "crosses_above", VALUE(60)) "]]}"},
    {"KO: purchase when RSI(14) < 30, liquidate when RSI(14) > 70.",
     R"({"symbol":"KO","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    {"KO: enter long when RSI(14) < 30, exit long when RSI(14) > 70.",
     R"({"symbol":"KO","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    {"KO: buy when RSI(14) is oversold (below 30), take profits when RSI(14) is overbought (above 70).",
     R"({"symbol":"KO","entry":[[)" COND(RSI(14), "below", VALUE(30)) R"(]],"exit":[[)" COND(RSI(14), "above", VALUE(70)) "]]}"},
    // "the close of the day" is the bar's close on daily bars; a trailing stop said loose, then its size.
    {"NFLX daily: buy when the close of the day is above the high of the previous day. Sell after 3 days. I keep the "
     "trailing stop loose, 5 percent.",
     R"({"symbol":"NFLX","entry":[[{"left":{"indicator":"close"},"op":"above","right":)" SHIFTED("high", 1) R"(}]],
         "exit_after_bars":3,"trailing_stop_pct":5})"},
    // What the writer has noticed, before the condition it talks about.
    {"SPY hourly. I've noticed that when RSI(14) drops below 30 I should buy, and I sell once it gets back above 50.",
     R"({"symbol":"SPY","timeframe":"1 hour","entry":[[)" COND(RSI(14), "crosses_below", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_above", VALUE(50)) "]]}"},
    // A slip of the pen in the reader's own long words.
    {"aapl 1h: buy when close > upper bolinger band, sell when close < middle band. 1% tralling stop, 0.1% comission, 5 bps slipage",
     R"({"symbol":"AAPL","timeframe":"1 hour","entry":[[)" COND(CLOSE, "above", BB("upper")) R"(]],
         "exit":[[)" COND(CLOSE, "below", BB("middle")) R"(]],"trailing_stop_pct":1,"commission_pct":0.1,"slippage_pct":0.05})"},
    // Both labels, then both numbers in ATRs; stops said to be tight, then their size; leverage said absent.
    {"unh: long when atr14 < 6 and close > 20 ema. tp/sl 3/1.5 atr, atr period 20",
     R"({"symbol":"UNH","entry":[[{"left":{"indicator":"atr","period":14},"op":"below","right":)" VALUE(6) "}," COND(CLOSE, "above", EMA(20)) R"(]],
         "take_profit_atr":3,"stop_loss_atr":1.5,"atr_period":20})"},
    {"AMD 5 min: short when the 9 EMA crosses below the 21 EMA, cover when the 9 crosses back above the 21. I keep my "
     "stops tight, 0.5%, and I take profits at 1%. No leverage.",
     R"({"symbol":"AMD","timeframe":"5 mins","direction":"short","entry":[[)" COND(EMA(9), "crosses_below", EMA(21)) R"(]],
         "exit":[[)" COND(EMA(9), "crosses_above", EMA(21)) R"(]],"stop_loss_pct":0.5,"take_profit_pct":1})"},
    {"IWM daily. Entry: RSI(14) crosses above 30. Exit: RSI(14) reaches 70 or 10 bars, whichever first.",
     R"({"symbol":"IWM","entry":[[)" COND(RSI(14), "crosses_above", VALUE(30)) R"(]],
         "exit":[[)" COND(RSI(14), "crosses_above", VALUE(70)) R"(]],"exit_after_bars":10})"},
};

INSTANTIATE_TEST_SUITE_P(Prompts, ReadsTradersWords, testing::ValuesIn(written));

struct Unreadable {
  json::value prompt;
  const char* message;
};

class RefusesStrategy : public testing::TestWithParam<Unreadable> {};

TEST_P(RefusesStrategy, SaysWhatIsWrong) {
  try {
    vantrel::parse_strategy(GetParam().prompt);
    FAIL() << "parsed " << json::serialize(GetParam().prompt);
  } catch (const vantrel::StrategyParseError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

const Unreadable unreadable[] = {
    // A way out that is a way in would close every trade as it opens.
    {"EEM: buy 20sma > 50sma, sell 20sma < 50sma, and sell 20sma > 50sma",
     "the same condition opens and closes the trade: "
     R"([{"left":{"indicator":"sma","period":20},"op":"above","right":{"indicator":"sma","period":50}}])"},
    {"SHOP: buy when the RSI(7) crosses above 30. Exit after 20 bars, or earlier if it hits.",
     "the same condition opens and closes the trade: "
     R"([{"left":{"indicator":"rsi","period":7},"op":"crosses_above","right":{"indicator":"value","value":3E1}}])"},
    // Alone, "gc" may be the gold future's symbol.
    {"SPY: long on gc, out on dc", "could not read 'long on gc': unknown indicator or value at 'gc'"},
    // A second setting of an indicator that takes one length would be dropped unread.
    {"AAPL: buy when RSI(7, 2) < 20, sell when RSI(7) > 70.",
     "could not read 'buy when rsi (7, 2) < 20': the RSI takes one length, e.g. (14) at '(7, 2) < 20'"},
    {"AAPL: buy when the close crosses above the SMA (period 50, width 2), sell after 5 bars.",
     "could not read 'buy when the close crosses above the sma (period 50, width 2)': a moving average takes one length, "
     "e.g. (14) at '(period 50, width 2)'"},
    {nullptr, "no strategy given: the prompt is null"},
    {42, "the strategy prompt must be a text"},
    {"   ", "the strategy prompt is empty"},
    {"buy when rsi drops below 30 and sell when rsi rises above 70",
     "no trading symbol found (write it in capitals, e.g. AAPL, or as $AAPL)"},
    {"Buy the stock when RSI rises above 30, sell when RSI drops below 70",
     "no trading symbol found (write it in capitals, e.g. AAPL, or as $AAPL)"},
    {"Buy AAPL and MSFT when RSI < 30, sell when RSI > 70",
     "more than one trading symbol found: AAPL, MSFT (a strategy trades one symbol)"},
    {"AAPL looks strong, hold it for a while.", "could not read 'hold it for a while': not understood"},
    {"AAPL looks strong.", "no entry rule found (e.g. 'buy when the close crosses above the 50-day SMA')"},
    {"Buy AAPL when RSI < 30.",
     "no exit found: give an exit rule (e.g. 'sell when RSI rises above 70'), a stop loss, a take profit, a "
     "trailing stop or a time exit"},
    {"Buy AAPL when the moon is full, sell when RSI > 70",
     "could not read 'buy when the moon is full': unknown indicator or value at 'moon is full'"},
    {"Buy AAPL when the SMA crosses above 100 with a 5% stop loss",
     "could not read 'buy when the sma crosses above 100': the SMA needs a length, e.g. '50-day SMA' at 'crosses "
     "above 100'"},
    {"Buy AAPL on 7-minute bars when RSI < 30, sell when RSI > 70", "bar size '7 mins' is not one the broker offers"},
    {"Buy AAPL on daily bars when RSI < 30, sell when RSI > 70 on hourly bars",
     "more than one bar size found: '1 day', '1 hour'"},
    {"Buy AAPL when RSI < 30, short when RSI > 70, 5% stop",
     "both long and short entries found; a strategy trades one direction"},
    {"Buy AAPL when RSI < 30 soon, sell when RSI > 70",
     "could not read 'buy when rsi < 30 soon': not understood at 'soon'"},
    {"Buy AAPL when close is near the upper band, sell when RSI > 70",
     "could not read 'buy when close is near the upper band': expected a comparison such as 'crosses above' or 'is "
     "below' at 'is near the upper band'"},
    {"Buy AAPL with a 5% stop loss and a 8% stop loss when RSI < 30", "two different values given for stop_loss_pct"},
    // Concepts the engine does not have are named.
    {"Buy SPY when the price is above VWAP, sell when RSI > 70",
     "the strategy uses VWAP ('vwap'), which the backtest does not have"},
    {"Buy AAPL calls when RSI < 30, sell when RSI > 70",
     "the strategy uses options ('calls'), which the backtest does not have"},
    {"Buy MSFT when RSI < 30 and sell when I'm up $500",
     "the strategy uses exits in dollars ('up'), which the backtest does not have"},
    // A sentence with trading content is read or the prompt is refused: never dropped.
    {"Buy AAPL when RSI < 30. Only trade when the market is calm. Sell when RSI > 70.",
     "could not read 'only trade when the market is calm': unknown indicator or value at 'market is calm'"},
    {"Buy AAPL when RSI < 30 and sell when RSI > 70. Add to the position when it drops another 5%.",
     "the strategy uses adding to a position ('add'), which the backtest does not have"},
    // Stops and targets the engine cannot place are refused, not dropped.
    {"Buy SPY when RSI < 30, sell when RSI > 70. Stop at the 20-day low.",
     "could not read 'stop at the 20 day low': not understood"},
    {"Buy SPY when RSI < 30, sell when RSI > 70, target the upper band.",
     "could not read 'target the upper band': not understood"},
    // "It" never turns an RSI level into a price comparison.
    {"Buy QQQ when RSI(14) < 30 and sell when RSI(2) > 90 and it is above the 5 sma.",
     "could not read 'sell when rsi (2) > 90 and it is above the 5 sma': compares an RSI with a price, which are not "
     "on one scale"},
    // Lengths in days, and "yesterday", only mean bars on daily bars.
    {"Buy QQQ on 15-minute bars when RSI < 30 and hold for 2 days",
     "a holding time of 2 days on '15 mins' bars is not a number of bars"},
    {"Buy AAPL on hourly bars when the close is above yesterday's high, sell when RSI > 70",
     "could not read 'buy when the close is above yesterday's high': 'yesterday' on '1 hour' bars is not one "
     "bar back at 'yesterday's high'"},
    // Words that make a condition by their form are read or refused, never skipped as asides.
    {"Buy MSFT when the 20 EMA crosses above the 50 EMA, sell on the reverse cross, only when the market is in an "
     "uptrend.",
     "could not read 'only when the market is in an uptrend': unknown indicator or value at 'market is in an "
     "uptrend'"},
    {"Buy AAPL when the close crosses above the 20-day SMA, unless it gapped up. Sell on a 5% stop.",
     "could not read 'unless it gapped up': not understood"},
    {"Wait for a gap down, then buy SPY when the close crosses above the open. 3% stop.",
     "the strategy uses gaps ('gap'), which the backtest does not have"},
    // One event after another is not a condition.
    {"After RSI(2) falls below 10, buy IBM when the close crosses above the 5-day SMA. 5% stop.",
     "could not read 'after rsi (2) falls below 10, buy when the close crosses above the 5 day sma': one event after "
     "another ('after ...') is not a condition the backtest can test"},
    // A definition replaces one loose condition, not a rule with others beside it.
    {"Buy AAPL when RSI(14) < 30 and breadth is strong, meaning the close is above the 200 SMA. Sell when RSI > 70.",
     "could not read 'buy when rsi (14) < 30 and breadth is strong': unknown indicator or value at 'breadth is "
     "strong'"},
    // "Otherwise" needs an entry of one state; "the 200" may be a price or an average.
    {"Buy SPY when the 50 SMA crosses above the 200 SMA, otherwise stay flat.",
     "could not read 'otherwise stay flat': out when the entry no longer holds fits an entry of one condition that "
     "holds or not, like 'close above the 200-day SMA'"},
    // "When it isn't" turns round an entry's one state.
    {"Buy SMH when the 12-day EMA crosses above the 26-day EMA, sell when it isn't.",
     "could not read 'sell when it isn't': out when the entry no longer holds fits an entry of one condition that "
     "holds or not, like 'close above the 200-day SMA'"},
    {"Buy SPY when the close is above the 200. 5% stop.",
     "could not read 'buy when the close is above the 200': 'the 200' could be a price or an average: write '$200' "
     "or the average, e.g. '200-day SMA'"},
    {"Buy SPY when RSI(2) is below 10 and the close is above the 200 SMA, sell when the opposite happens.",
     "could not read 'sell when the opposite happens': the opposite of what? Say the condition"},
    {"Buy AMD on 5-minute bars when the close breaks above the 7-minute high. 2% stop.",
     "could not read 'buy when the close breaks above the 7 minute high': a length of 7 minute on '5 mins' "
     "bars is not a whole number of bars at '7 minute high'"},
    // A restriction to a kind of market stands only where the rules spell it out.
    {"Buy SPY when RSI(2) < 10. I only do this in bull markets. Sell when RSI(2) > 70.",
     "could not read 'i only do this in bull markets': a kind of market the rules do not spell out; say it as a "
     "condition, e.g. 'close above the 200-day SMA'"},
    // A fund's description goes with its ticker only beside it: elsewhere it is a word to read.
    {"Buy XOM when oil is above $80 and RSI < 30. Sell when RSI > 70.",
     "could not read 'buy when oil is above $ 80 and rsi < 30': unknown indicator or value at 'oil is above $ 80 and "
     "rsi < 30'"},
    {"Buy SPY on 1-minute bars when the 5-minute RSI(14) drops below 30, sell when it rises above 70.",
     "could not read 'buy when the 5 minute rsi (14) drops below 30': a 5-minute value on '1 min' bars: give "
     "its length in bars at '5 minute rsi (14) drops below 30'"},
    {"Buy AAPL when the 50-day SMA crosses above the 200-day SMA on 5-minute bars, sell on the reverse cross",
     "could not read 'buy when the 50 day sma crosses above the 200 day sma': a length in days on '5 mins' "
     "bars at '50 day sma crosses above the 200 day sma'"},
    // A cross with no line before it to cross.
    {"SPY: buy when RSI(14) crosses going up, 2% sl", "could not read 'buy when rsi (14) crosses going up': a value is missing"},
    // A condition between two roles could go with either.
    {"SPY: long, when RSI(14) < 30, sell. Exit when RSI(14) > 70.", "could not read 'long': a rule without a condition"},
    // A move from the entry is read only as one stop and one target; a loss of a share of the account is sizing by risk.
    {"Buy AAPL when RSI(14) < 30. Sell when the stock has gained 8% or gained 4%.",
     "could not read 'sell when the stock has gained 8% or gained 4%': two moves the same way"},
    // A move that does not end the rule is no move from the entry: "on the day", "and RSI ...".
    {"Buy AAPL when RSI(14) < 30. Sell when the stock is up 5% on the day.",
     "could not read 'sell when the stock is up 5 % on the day': unknown indicator or value at 'up 5 % on the day'"},
    {"Buy AAPL when RSI(14) < 30. Sell when the trade is up 5%, and RSI(14) > 70.",
     "could not read 'sell when the trade is up 5 %, and rsi (14) > 70': unknown indicator or value at 'up 5 %, and rsi "
     "(14) > 70'"},
    {"Buy AAPL when RSI(14) < 30. I don't want to lose more than 2% of my account on any trade. Sell when RSI(14) > 70.",
     "the strategy uses risk-based sizing ('lose'), which the backtest does not have"},
    // A length named apart from rules that give another would be dropped: refused.
    {"Buy SPY when RSI(14) < 30, sell when RSI(14) > 70. 2% stop. Use RSI 10.",
     "two different RSI lengths: 14 in a rule and 10 said apart (say which rule uses which)"},
    {"SPY: MACD settings are 8, 17 and 9. Buy when RSI(14) < 30, sell when RSI(14) > 70.",
     "could not read 'macd (8, 17, 9)': names a value that no rule uses"},
    // A cross back must go the other way, over the line crossed before.
    {"tsla 5m short when price crosses under the 20ema, cover on cross back down, sl 1%",
     "could not read 'cover on cross back down': a cross back the same way as the cross before it: say which cross"},
    {"tsla 5m short when price crosses under the 20ema, cover on cross back above the 50ema, sl 1%",
     "could not read 'cover on cross back above the 50 ema': a cross back over a line other than the one crossed "
     "before at 'the 50 ema'"},
    // After "the open is below the band", "above it" may be the open (an up bar) or the band; after
    // "the low dips below the band" a close crossing above it may be one bar's wick or two events.
    {"Buy INTC when the open is below the lower Bollinger band (20, 2) but the close is above it. Sell when the close "
     "is above the upper band.",
     "could not read 'buy when the open is below the lower bollinger band (20, 2) but the close is above it': 'it' "
     "could be the price or the line compared with before: name it at 'it'"},
    {"Buy INTC when the low dips below the lower Bollinger band (20, 2) and the close crosses above it. Sell when the "
     "close is above the upper band.",
     "could not read 'buy when the low dips below the lower bollinger band (20, 2) and the close crosses above it': "
     "'it' could be the price or the line compared with before: name it at 'it'"},
    {"Buy INTC on hourly bars when the low of the day is below the lower Bollinger band (20, 2). Sell when the close "
     "is above the upper band.",
     "could not read 'buy when the low of the day is below the lower bollinger band (20, 2)': 'of the day' on '1 "
     "hour' bars is not one bar at 'of the day is below the lower bollinger band (20, 2)'"},
    // A share class the company table does not know, or no company for it, or two classes.
    {"Buy Alphabet class B stock when RSI(14) < 30, sell when RSI(14) > 70",
     "no ticker known for class B shares of this company: write the ticker, e.g. $BRK.B"},
    {"Buy Nike class B stock when RSI(14) < 30, sell when RSI(14) > 70",
     "no ticker known for class B shares of this company: write the ticker, e.g. $BRK.B"},
    {"Buy the class B shares when RSI(14) < 30, sell when RSI(14) > 70",
     "no trading symbol found (write it in capitals, e.g. AAPL, or as $AAPL)"},
    {"Buy Berkshire Hathaway class A and class B when RSI(14) < 30, sell when RSI(14) > 70",
     "more than one share class named (a strategy trades one symbol)"},
    // A part of the trading day is a time of day, which the backtest does not have.
    {"I day trade SPY on 5-minute bars. Buy when the close crosses above the 20 EMA, but only in the first hour after "
     "the open, because that's where the momentum is. Sell when it crosses back under. Stop at 0.5%.",
     "the strategy uses time of day ('first'), which the backtest does not have"},
    {"IWM 5m: buy when RSI(14) < 30, sell when RSI(14) > 70, no new trades in the last hour",
     "the strategy uses time of day ('last'), which the backtest does not have"},
    // A restriction of the rule before is read or refused, never passed over as talk.
    {"buy SPY when the close crosses above the 20 EMA, but only during the summer. sell when it crosses back under",
     "could not read 'but only during the summer': unknown indicator or value at 'during the summer'"},
    {"buy SPY when the close crosses above the 20 EMA, only on up days. sell when it crosses back under",
     "could not read 'only on up days': unknown indicator or value at 'up days'"},
    {"buy SPY when the close crosses above the 20 EMA. Skip the holidays. sell when it crosses back under",
     "could not read 'skip the holidays': unknown indicator or value at 'skip the holidays'"},
    {"buy SPY when the close crosses above the 20 EMA, never on a holiday. sell when it crosses back under",
     "could not read 'never on a holiday': unknown indicator or value at 'never on a holiday'"},
    // "crosses back" with no cross before it, or said of a line that was not in that cross.
    {"QQQ: buy when RSI(14) < 30. Out when it crosses back.",
     "could not read 'out when it crosses back': a cross of what?"},
    {"QQQ: buy when the close crosses above the 50-day SMA. Out when RSI(14) crosses back.",
     "could not read 'out when rsi (14) crosses back': a cross back over a line other than the one crossed before"},
    {"Buy COST when RSI(14) opens above 30. Sell when RSI(14) > 70.",
     "could not read 'buy when rsi (14) opens above 30': 'opens' is said of the price, not of an indicator at 'opens "
     "above 30'"},
    // A line to reach without the side it is reached from is refused, never dropped beside a stop.
    {"XOM daily. Buy when the close crosses below the lower BB (20, 2). Exit at the middle band. Stop 4 percent.",
     "could not read 'exit at the middle band': expected a comparison such as 'crosses above' or 'is below'"},
    // The way alone the same way as the cross before says no cross; the side of a trade misspelt other than by
    // two letters swapped is never mended.
    {"brk.b daily: 20 ema crosses 50 ema up -> long. up -> out.",
     "could not read 'up -> out': the same way as the cross before: say which cross at 'up'"},
    {"AAPL: shot when RSI(14) > 70, cover when RSI(14) < 30.",
     "could not read 'shot when rsi (14) > 70': a condition without a buy, sell or exit"},
    // Rules that no bar can meet: a misreading or a slip, never a strategy to test.
    {"CAT daily: RSI(14) crosses above 30 -> long. 3 x below 8 -> out.",
     "the exit rule compares two numbers (3E0 and 8E0): say what each one is, e.g. '3 EMA crosses below 8 EMA'"},
    {"CAT daily: 3 EMA crosses above 8 EMA -> long. 3 x below 9 -> out.",
     "the exit rule compares two numbers (3E0 and 9E0): say what each one is, e.g. '3 EMA crosses below 8 EMA'"},
    {"Buy TSLA when the close is above the 50-day SMA and below the 50-day SMA, and sell after 5 days.",
     "the entry rule needs a line both above and below the same level on one bar, which never happens"},
    {"Buy TSLA when the close crosses above the 50-day SMA and the 50-day SMA is above the close. Sell after 5 days.",
     "the entry rule needs a line both above and below the same level on one bar, which never happens"},
    {"Buy TSLA when RSI(14) < 30 and RSI(14) > 70. Sell when RSI(14) > 50.",
     "the entry rule needs a line both above and below the same level on one bar, which never happens"},
    {"Buy TSLA when RSI(14) > 30. Sell when 70 is below RSI(14) and RSI(14) crosses below 40.",
     "the exit rule needs a line both above and below the same level on one bar, which never happens"},
};

INSTANTIATE_TEST_SUITE_P(Prompts, RefusesStrategy, testing::ValuesIn(unreadable));

// Numbers beyond what an int or a double holds are refused like other unreadable
// words, not as the conversion's own exception (or an undefined conversion).
TEST(ParseStrategy, NumbersTooLargeAreRefused) {
  for (const char* prompt : {
           "SPY daily: long when 10 EMA > 30 EMA, exit after 99999999999 bars.",
           "SPY 99999999999 min bars: long when 10 EMA > 30 EMA, out on cross back.",
           "SPY daily: long when 3333333333333333333333333333333333333333 EMA > 30 EMA, out on cross back.",
           "SPY daily: long when 10 EMA > 30 EMA, out on cross back, ATR(99999999999) stop.",
       }) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

// The reader's patterns recurse once per character they span: the longest prompt it takes, filled
// with words those patterns run across, is read or refused, never a crash; one character more is refused.
TEST(ParseStrategy, TheLongestPromptsAreReadOrRefusedAndLongerOnesRefused) {
  const auto filled = [](std::string head, const std::string& filler, const std::string& tail) {
    while (head.size() + filler.size() + tail.size() <= 4000) head += filler;
    return head + tail;
  };
  const std::string rules = "Buy SPY when RSI(2) < 10. Sell after 5 bars. ";
  for (const std::string& prompt : {
           filled(rules + "commission 0.1% ", "and more words ", "round trip"),
           filled(rules + "for risk, ", "we keep it simple ", "stop 2%"),
           filled(rules + "(", "yes i know ", ")"),
           filled(rules + "Sell at 15% profit ", "or ", "8% loss"),
           filled("Buy SPY when the close is above the 20-day SMA", " and the close is above the 20-day SMA", ". Sell after 5 bars."),
           filled(rules, "a", ""),
           filled(rules + "if ", "the ", "stop gets hit"),
       }) {
    ASSERT_LE(prompt.size(), 4000u);
    try {
      vantrel::parse_strategy(json::value(prompt));
    } catch (const vantrel::StrategyParseError&) {
    }
  }
  try {
    vantrel::parse_strategy(json::value(filled(rules, "a", "") + "a"));
    FAIL() << "a prompt of 4001 characters was read";
  } catch (const vantrel::StrategyParseError& e) {
    EXPECT_STREQ(e.what(), "the strategy prompt is too long (4001 characters); describe it in at most 4000");
  }
}

// Ways of writing that say nothing new: each prompt is read as the plain one beside it.
struct SaidOtherwise {
  const char* written;
  const char* plain;
};

class ReadsAsPlainWords : public testing::TestWithParam<SaidOtherwise> {};

TEST_P(ReadsAsPlainWords, GivesThePlainStrategy) {
  EXPECT_EQ(vantrel::parse_strategy(json::value(GetParam().written)), vantrel::parse_strategy(json::value(GetParam().plain)));
}

const SaidOtherwise said_otherwise[] = {
    // Two neighbouring letters swapped in a short word of the reader's own; a letter dropped from a long one.
    {"QQQ: buy wehn the clsoe crosses above the 20 EMA, sell when it crosess below.",
     "QQQ: buy when the close crosses above the 20 EMA, sell when it crosses below."},
    {"SPY: buy when RSI(2) < 10 and price is abvoe the 200 SMA, exit when RSI(2) > 70. Take proft at 6%, stpo 3%.",
     "SPY: buy when RSI(2) < 10 and price is above the 200 SMA, exit when RSI(2) > 70. Take profit at 6%, stop 3%."},
    // The side of the trade with two neighbouring letters swapped: no other word is written so.
    {"AAPL: shrot when RSI(14) > 70, cover when RSI(14) < 30.", "AAPL: short when RSI(14) > 70, cover when RSI(14) < 30."},
    {"AAPL: lnog when RSI(14) < 30, sell when RSI(14) > 70.", "AAPL: long when RSI(14) < 30, sell when RSI(14) > 70."},
    // A letter added to a long word of the reader's own.
    {"MSFT weekly: buy when the close crosses above the 30-week moveing average, sell when it crosses back below. "
     "Commision 0.1%.",
     "MSFT weekly: buy when the close crosses above the 30-week moving average, sell when it crosses back below. "
     "Commission 0.1%."},
    // A unit given once in parentheses after the numbers it belongs to.
    {"SPY 5m: ema 5 x above ema 13 -> buy, x below -> sell. tp 0.4 sl 0.2 (%)",
     "SPY 5m: ema 5 x above ema 13 -> buy, x below -> sell. tp 0.4% sl 0.2%"},
    {"SPY 5m: ema 5 x above ema 13 -> buy, x below -> sell. sl: 0.3, tp: 0.9 (in %)",
     "SPY 5m: ema 5 x above ema 13 -> buy, x below -> sell. sl 0.3%, tp 0.9%"},
    // "then" for "than" after a comparative.
    {"XOM: buy when the close is higher then the 50-day SMA, sell when it is lower then the 50-day SMA.",
     "XOM: buy when the close is higher than the 50-day SMA, sell when it is lower than the 50-day SMA."},
    {"XOM: buy when RSI(14) < 30, sell when RSI(14) > 60. Never hold more then 12 bars.",
     "XOM: buy when RSI(14) < 30, sell when RSI(14) > 60. Never hold more than 12 bars."},
    // Where a cross comes from, said beside its way.
    {"MSFT: sell short when RSI(14) crosses below 70 from above, cover when it crosses above 40 from below.",
     "MSFT: sell short when RSI(14) crosses below 70, cover when it crosses above 40."},
    {"META: go short when the RSI(14) falls under 70 from above, cover when it rises above 40 from below.",
     "META: go short when the RSI(14) falls under 70, cover when it rises above 40."},
    {"UNH: buy when the close dips below the 20-day SMA from above, sell when it climbs over the 50-day SMA from below.",
     "UNH: buy when the close dips below the 20-day SMA, sell when it climbs over the 50-day SMA."},
    // A verb with its own way reaches a level from the other side; a rule told of someone else.
    {"NFLX: short when the RSI(14) climbs to 75, cover when it falls to 45.",
     "NFLX: short when the RSI(14) crosses above 75, cover when it crosses below 45."},
    {"SPY 1h: when the RSI(14) slips to 25 he buys, and he sells once it rises to 55.",
     "SPY 1h: buy when the RSI(14) crosses below 25, sell when it crosses above 55."},
    {"SPY: she always goes long when RSI(2) < 10, and they'll sell when RSI(2) > 70.",
     "SPY: go long when RSI(2) < 10, sell when RSI(2) > 70."},
    // One side named as one average of a pair compared before: the bare length is the other.
    {"AAPL: buy when the 5-day EMA is above the 13-day EMA. Sell when the 5-day EMA slips under the 13-day.",
     "AAPL: buy when the 5-day EMA is above the 13-day EMA. Sell when the 5-day EMA crosses below the 13-day EMA."},
    // A named cross, and the state it must meet, after "when".
    {"COST: buy the golden cross when RSI(14) > 50, sell the death cross.",
     "COST: buy the golden cross while RSI(14) > 50, sell the death cross."},
    {"COST: buy the 20/50 EMA bullish cross if the close is above the 200-day SMA. Sell after 10 bars.",
     "COST: buy when the 20 EMA crosses above the 50 EMA and the close is above the 200-day SMA. Sell after 10 bars."},
    // The pair's lengths in parentheses after the cross's name.
    {"HD 2H: long on the golden cross (20/50 ema), exit on the death cross.", "HD 2H: long on the 20/50 EMA golden cross, exit on the death cross."},
    // A pair named with "vs"; chat's "gc" and "dc" once a cross is named in words.
    {"wmt 20 sma vs 100 sma, long the cross up, flat on the cross down",
     "WMT 20/100 SMA, long the cross up, flat on the cross down"},
    {"KO: ema(9) versus ema(21). buy the cross up, sell the cross down.", "KO: 9/21 EMA. buy the cross up, sell the cross down."},
    {"$spy: 50/200 sma golden cross. long on gc, flat on dc", "SPY: long on the golden cross, flat on the death cross"},
    // Settings said with their names, in parentheses or after "with".
    {"AMZN: short when the close crosses below the lower Bollinger Band with period 10 and width 2.5, cover when the "
     "close crosses above the middle band.",
     "AMZN: short when the close crosses below the lower Bollinger Band (10, 2.5), cover when the close crosses above "
     "the middle band."},
    {"PFE: buy when the low drops under the lower Bollinger band (period 30, width 1.5), sell when the high goes above "
     "the middle band.",
     "PFE: buy when the low drops under the lower Bollinger band (30, 1.5), sell when the high goes above the middle band."},
    {"JPM: buy when the close drops below the lower band (15 periods, 2.5 standard deviations). Sell after 5 days.",
     "JPM: buy when the close drops below the lower band (15, 2.5). Sell after 5 days."},
    {"NFLX: buy if RSI with period 7 goes above 80, sell when it is back under 50.",
     "NFLX: buy if RSI(7) goes above 80, sell when it is back under 50."},
    {"KO: buy when the close crosses above the SMA with length 50 and RSI(14) is above 50. Sell after 5 days.",
     "KO: buy when the close crosses above the SMA(50) and RSI(14) is above 50. Sell after 5 days."},
    // A sign change said as a move between signs.
    {"AMD: buy when the MACD histogram goes from negative to positive, sell when it flips from positive to negative.",
     "AMD: buy when the MACD histogram turns positive, sell when it turns negative."},
    {"AMD: buy when the MACD line moves from being negative to positive. Exit after 10 bars.",
     "AMD: buy when the MACD line turns positive. Exit after 10 bars."},
    // The dollar sign after the amount; a share of the equity as "a N% position".
    {"KO: buy when RSI(14) < 30, sell when RSI(14) > 70. 1 $ / trade, 30 % position.",
     "KO: buy when RSI(14) < 30, sell when RSI(14) > 70. $1 per trade, position size 30%."},
    {"KO: buy when RSI(14) < 30, sell when RSI(14) > 70. 2 $ comms, a 25% position.",
     "KO: buy when RSI(14) < 30, sell when RSI(14) > 70. $2 commission, position size 25%."},
    // The bar itself and the bar before, said as their period on bars of that period.
    {"DIA weekly: go long when this week's close is higher than last week's high, sell when the close is below last weeks low.",
     "DIA weekly: go long when the close is higher than the previous bar's high, sell when the close is below the previous bar's low."},
    {"GLD monthly: buy when this month's close > the prior month's high. Exit after 3 bars.",
     "GLD monthly: buy when close > the previous bar's high. Exit after 3 bars."},
    // A stop said as cutting the loss, or as what is used for it; the ATR's length in parentheses.
    {"AMD 2h: buy if close > 30 bar high. I take profit at 3 ATR and cut the loss at 1.5 ATR.",
     "AMD 2h: buy if close > 30 bar high. Take profit at 3 ATR, stop at 1.5 ATR."},
    {"AMD: buy when RSI(14) < 30, sell when RSI(14) > 70. Cut losses at 4%. For the target I want 9%.",
     "AMD: buy when RSI(14) < 30, sell when RSI(14) > 70. Stop at 4%. Target 9%."},
    {"BA: short when the close < the 20-day low, cover when the close > the 10-day high. For the stop I use 2 ATR (atr 20).",
     "BA: short when the close < the 20-day low, cover when the close > the 10-day high. Stop at 2 ATR, ATR length 20."},
    // A cross "again" after the cross the other way is the cross back.
    {"PFE weekly: buy when RSI(14) crosses above 40, exit when it crosses below 40 again.",
     "PFE weekly: buy when RSI(14) crosses above 40, exit when it crosses back below 40."},
    {"GLD weekly: short when the 10-week SMA crosses below the 30-week SMA. Buy back when it crosses above again.",
     "GLD weekly: short when the 10-week SMA crosses below the 30-week SMA. Buy back when it crosses back above."},
    // A fund's full name around its ticker.
    {"Short the SPDR Gold Shares fund (GLD) when RSI(14) > 70, cover when RSI(14) < 50.",
     "Short GLD when RSI(14) > 70, cover when RSI(14) < 50."},
    {"Go long on the iShares 20+ Year Treasury Bond ETF (TLT) when RSI(14) < 30, sell when RSI(14) > 70.",
     "Go long on TLT when RSI(14) < 30, sell when RSI(14) > 70."},
    {"Buy the iShares 7-10 year treasury ETF IEF when RSI(14) < 30, sell when RSI(14) > 70.",
     "Buy IEF when RSI(14) < 30, sell when RSI(14) > 70."},
    // Bar sizes as trading platforms label them; a chat ticker before a dash; a breakout's length after it.
    {"$XOM d1 buy when close > yesterday's high, out after 3 bars", "$XOM daily buy when close > yesterday's high, out after 3 bars"},
    {"$XOM h4: buy when RSI(14) < 30, sell when RSI(14) > 70", "$XOM 4h: buy when RSI(14) < 30, sell when RSI(14) > 70"},
    {"$XOM m15: buy when RSI(14) < 30, sell when RSI(14) > 70", "$XOM 15m: buy when RSI(14) < 30, sell when RSI(14) > 70"},
    {"aapl — rsi(2) < 10 buy, rsi(2) > 90 sell. daily.", "AAPL: rsi(2) < 10 buy, rsi(2) > 90 sell. daily."},
    {"smh 20m: close > highest high 40 bars → long. trail 2%.", "smh 20m: close > 40 bar high → long. trail 2%."},
    // Exits said to be absent are no rule.
    {"AMD: buy when RSI(14) < 30, 5% stop, no discretionary exits.", "AMD: buy when RSI(14) < 30, 5% stop."},
    // A bar parting phrases in chat; a holding time, then "or" and the other way out after the same exit verb.
    {"nvda 30m | close > upper BB(20,2) → buy | close < middle band → sell | tp 3%",
     "NVDA 30m. close > upper BB(20,2) → buy. close < middle band → sell. tp 3%"},
    {"XLF: rsi 14 < 30 buy, exit after 5 bars or rsi >= 50 whichever first", "XLF: rsi 14 < 30 buy, exit when rsi >= 50. Exit after 5 bars."},
    {"XLF: rsi 14 < 30 buy, sell after 5 days or when the close > the 5-day SMA",
     "XLF: rsi 14 < 30 buy, sell when the close > the 5-day SMA. Exit after 5 bars."},
    {"AMZN 1h: buy when RSI(14) < 30. I get out after 8 bars no matter what, or earlier if I hit the 2.5% stop.",
     "AMZN 1h: buy when RSI(14) < 30. Exit after 8 bars. 2.5% stop."},
    // Alternatives announced as cases, and a filter said to hold either way.
    {"XLE 2h: I go long in either of two cases: the MACD line crosses above the signal line, or the close crosses above "
     "the 100-period SMA. Either way, I only want to be long while RSI(14) is under 70. Exit after 10 bars.",
     "XLE 2h: I go long when the MACD line crosses above the signal line, or when the close crosses above the 100-period "
     "SMA. Only take trades while RSI(14) is under 70. Exit after 10 bars."},
    // An amount in dollars written out with thousands.
    {"WMT: buy when RSI(14) < 30, sell when RSI(14) > 70. Please use a 50,000 dollar account and 2 dollars per trade.",
     "WMT: buy when RSI(14) < 30, sell when RSI(14) > 70. Starting capital $50,000, $2 per trade."},
    // A greeting is no time of day; adding a stop adds to the strategy, not to the position.
    {"Good morning. XLP: buy when RSI(2) < 10, sell when RSI(2) > 70. I'd like to add a 5% stop.",
     "XLP: buy when RSI(2) < 10, sell when RSI(2) > 70. 5% stop."},
};

INSTANTIATE_TEST_SUITE_P(Prompts, ReadsAsPlainWords, testing::ValuesIn(said_otherwise));

// Slips in the side of the trade other than two letters swapped, the way of a cross said twice against
// itself, and a period that is not the bar's stay refused.
TEST(ParseStrategy, MendsNoOtherSlipOfTheSideAndNoContraryWay) {
  for (const char* prompt : {"AAPL: shot when RSI(14) > 70, cover when RSI(14) < 30.",
                             "AAPL: shorrt when RSI(14) > 70, cover when RSI(14) < 30.",
                             "AAPL: lng when RSI(14) < 30, sell when RSI(14) > 70.",
                             "AAPL: buy when RSI(14) crosses below 30 from below, sell when RSI(14) > 70.",
                             "AAPL: buy when RSI(14) drops below 30 from below, sell when RSI(14) rises above 70 from above.",
                             // "Again" and "back" after the same cross the same way contradict each other.
                             "PFE: buy when RSI(14) crosses above 40, exit when it crosses above 40 again.",
                             "PFE: buy when RSI(14) crosses above 40, exit when it crosses back above 40.",
                             "PFE: buy when the close crosses above the 20 SMA, exit when it crosses back above the 20 SMA.",
                             // A time of day, and adding to a position, stay refused.
                             "XLP: buy when RSI(2) < 10 in the morning, sell when RSI(2) > 70.",
                             "XLP: buy when RSI(2) < 10, add 100 shares when RSI(2) < 5, sell when RSI(2) > 70.",
                             // A period that is not the bar size is not one bar.
                             "AAPL daily: buy when the close > last week's high. Sell after 5 days.",
                             "AAPL weekly: buy when this month's close > the 10 week SMA. Sell after 5 bars."}) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

TEST(ParseStrategy, SamePromptSameStrategy) {
  const json::value prompt("Buy AAPL when RSI(14) drops below 30, sell when RSI rises above 70. 2% stop loss.");
  EXPECT_EQ(vantrel::parse_strategy(prompt), vantrel::parse_strategy(prompt));
}

}  // namespace
