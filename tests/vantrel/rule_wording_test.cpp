// Rules and conditions in the many ways traders word them: each wording is read
// as the plain rule beside it, and its near misses are refused.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"
#include "wording_tables.hpp"

namespace rule_wording {

namespace json = boost::json;
using wording_tables::ReadsLikeThePlainWords;
using wording_tables::RefusedWording;
using wording_tables::Wording;

const Wording pairs_of_lengths[] = {
    // Two bare lengths compared with each other that are exactly the averages just compared are those averages.
    {"SBUX: buy when the 5-day EMA crosses above the 20-day EMA, sell when the 5-day crosses below the 20-day.",
     "SBUX: buy when the 5-day EMA crosses above the 20-day EMA, sell when the 5-day EMA crosses below the 20-day EMA."},
    {"XOM: buy each time the 10-day EMA crosses the 40-day EMA from below; exit when the 10-day is under the 40-day.",
     "XOM: buy when the 10-day EMA crosses above the 40-day EMA; exit when the 10-day EMA is below the 40-day EMA."},
    {"MSFT: go long when the 20-day EMA is above the 50-day EMA. Out when the 50-day crosses above the 20-day.",
     "MSFT: go long when the 20-day EMA is above the 50-day EMA. Out when the 50-day EMA crosses above the 20-day EMA."},
    // The pair compared earlier in the rule, with another comparison after it.
    {"MSFT: buy when the 10-day EMA is above the 30-day EMA and the close is above the 10-day EMA. Sell when the 10-day "
     "drops below the 30-day.",
     "MSFT: buy when the 10-day EMA is above the 30-day EMA and the close is above the 10-day EMA. Sell when the 10-day "
     "EMA drops below the 30-day EMA."},
    // A cross said as a noun.
    {"QQQ 1h: enter long on a cross of the 9 EMA above the 21 EMA, exit on the opposite cross.",
     "QQQ 1h: buy when the 9 EMA crosses above the 21 EMA, sell when the 9 EMA crosses below the 21 EMA."},
    // A single bare length, or a pair of other lengths, stays the simple average.
    {"INTC: buy when the 10-day EMA crosses above the 30-day EMA. Sell when the close drops below the 30-day.",
     "INTC: buy when the 10-day EMA crosses above the 30-day EMA. Sell when the close drops below the 30-day SMA."},
    {"INTC: buy when the 10-day EMA crosses above the 30-day EMA. Sell when the 10-day crosses below the 50-day.",
     "INTC: buy when the 10-day EMA crosses above the 30-day EMA. Sell when the 10-day SMA crosses below the 50-day SMA."},
};
INSTANTIATE_TEST_SUITE_P(PairsOfLengths, ReadsLikeThePlainWords, testing::ValuesIn(pairs_of_lengths));

#define RUN_DOWN_3                                                                                            \
  "buy when the close < yesterday's close and the close 1 days ago < the close 2 days ago and the close 2 " \
  "days ago < the close 3 days ago"

const Wording runs[] = {
    // A run of closes is each close against the one before, back to the first of the run.
    {"IWM: buy when it closes lower 3 days in a row. Sell after 5 days.", "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"IWM: buy after three down days in a row. Sell after 5 days.", "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"IWM: buy on 3 consecutive down closes, sell after 5 days.", "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"IWM: 3 straight lower closes -> buy. exit after 5 bars", "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    // Said again in other words ("meaning ...", in parentheses), the run stays one run.
    {"IWM: buy when it closes lower three days in a row, meaning each close is below the previous day's close. "
     "Sell after 5 days.",
     "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"IWM: buy when it closes lower three days in a row, meaning the close is below the previous day's close. "
     "Sell after 5 days.",
     "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"IWM: 3 lower closes in a row (each close < the one before) -> buy. sell after 5 days",
     "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    // Spelled out step by step: "the day before", "before it" and "that one" go back from the close compared.
    {"IWM: buy when today's close is below yesterday's close, yesterday's close is below the close the day before, "
     "and that one is below the close before it. Sell after 5 days.",
     "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    // The idea said before the rule that spells it out adds nothing.
    {"IWM: I've noticed that three down days in a row often mark a bottom. So buy when today's close is below "
     "yesterday's close, yesterday's close was below the close 2 days ago, and that one was below the close 3 days ago. "
     "Sell after 5 days.",
     "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"QQQ: short when the stock closed higher for 4 straight sessions; cover after 3 days.",
     "QQQ: short when close > close 1 days ago and close 1 days ago > close 2 days ago and close 2 days ago > close 3 "
     "days ago and close 3 days ago > close 4 days ago. Cover after 3 days."},
    {"QQQ 1h: buy when there are 2 up bars in a row, sell after 5 bars.",
     "QQQ 1h: buy when close > close 1 bars ago and close 1 bars ago > close 2 bars ago, sell after 5 bars."},
    {"IWM: go long after the close has fallen for three consecutive sessions. Sell after 5 days.",
     "IWM: " RUN_DOWN_3 ". Sell after 5 days."},
    {"QQQ weekly: buy after 2 down weeks in a row, sell after 5 bars.",
     "QQQ weekly: buy when close < last week's close and close 1 weeks ago < close 2 weeks ago, sell after 5 bars."},
};
INSTANTIATE_TEST_SUITE_P(Runs, ReadsLikeThePlainWords, testing::ValuesIn(runs));

const char* const unclear_pairs[] = {
    // Averages of both kinds with those lengths: the bare pair could be either.
    "MSFT: buy when the 10-day EMA > 30-day EMA and the 10-day SMA > the 30-day SMA. Sell when the 10-day crosses below the 30-day.",
};
INSTANTIATE_TEST_SUITE_P(UnclearPairs, RefusedWording, testing::ValuesIn(unclear_pairs));

const char* const unclear_runs[] = {
    // No count, or no sign that the days follow each other.
    "IWM: buy after a few down days in a row. Sell after 5 days.",
    "IWM: buy after 3 down days. Sell after 5 days.",
    // A run said of an indicator, or in days on intraday bars.
    "IWM: buy when RSI closes lower 3 days in a row. Sell after 5 days.",
    "IWM: buy when RSI has fallen 3 days in a row. Sell after 5 days.",
    // Red days are closes under their opens, or under the day before: not said.
    "IWM: if we get 3 red days in a row, buy. Sell after 5 days.",
    // A state held for days is an order of events.
    "IWM: buy when the close has been below the 20 SMA for 3 days in a row. Sell after 5 days.",
    "IWM 1h: buy when it closes lower 3 days in a row. Sell after 5 bars.",
    // A restatement that goes the other way, or says more than the run.
    "IWM: 3 higher closes in a row (each close < the one before) -> buy. sell after 5 days",
    "IWM: buy when it closes lower three days in a row, meaning each close is above the previous close. Sell after 5 days.",
    "IWM: buy when it closes lower three days in a row, that is, the close is below the 50-day SMA. Sell after 5 days.",
    // The idea alone, or not the rule that follows.
    "IWM: I've noticed that four down days in a row often mark a bottom. So buy when today's close is below "
    "yesterday's close, yesterday's close was below the close 2 days ago, and that one was below the close 3 days ago. "
    "Sell after 5 days.",
    // "That one" after a line could be either side; "the close before it" needs a close before it.
    "IWM: buy when the close is above the 50-day SMA, and that one is above the 200-day SMA. Sell after 5 days.",
    "IWM: buy when RSI(14) is below the close before it. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(UnclearRuns, RefusedWording, testing::ValuesIn(unclear_runs));

const Wording roles_by_place[] = {
    // A condition right after the heading, with no entry rule and a way out, is the entry.
    {"AMD 15m: ema8 crosses above ema21 while rsi14 > 50. exit ema8 < ema21.",
     "AMD 15m: buy when ema8 crosses above ema21 while rsi14 > 50. exit when ema8 < ema21."},
    {"XLE daily: close > 50 sma. exit after 8 bars. sl 3%", "XLE daily: buy when close > 50 sma. exit after 8 bars. sl 3%"},
    {"SMH 2H breakout: close above 20-bar high. Trail 4%.", "SMH 2H: buy when the close is above the 20-bar high. Trail 4%."},
    // A labelled filter joins every entry; so does "only if" opening a sentence of its own.
    {"UNH weekly: close crosses above 20w EMA -> long. filter: rsi14 > 50. exit after 8 bars.",
     "UNH weekly: buy when the close crosses above the 20-week EMA and RSI(14) > 50. exit after 8 bars."},
    {"UNH: buy when close > 50 sma. Trend filter - close > 200 sma. exit after 8 bars.",
     "UNH: buy when close > 50 sma and close > 200 sma. exit after 8 bars."},
    {"UNH: buy when close > 50 sma or rsi < 30. Only if close > 200 sma. Exit after 8 bars.",
     "UNH: buy when close > 50 sma and close > 200 sma, or when rsi < 30 and close > 200 sma. Exit after 8 bars."},
    {"intc: buy when close > prev close, sell when close < 5 sma. only if close > sma 10 tho",
     "INTC: buy when close > yesterday's close and close > 10 sma, sell when close < 5 sma."},
    // A condition named as a filter by the words after it.
    {"IWM 2h: I wait for the 8 EMA to be above the 21 EMA; that's my trend filter. Then I buy when RSI(14) crosses "
     "above 50. Exit when the 8 EMA drops below the 21 EMA.",
     "IWM 2h: buy when the 8 EMA is above the 21 EMA and RSI(14) crosses above 50. Exit when the 8 EMA drops below the "
     "21 EMA."},
};
INSTANTIATE_TEST_SUITE_P(RolesByPlace, ReadsLikeThePlainWords, testing::ValuesIn(roles_by_place));

const char* const roles_unclear[] = {
    // A bare condition with nothing else to say its role: no heading, another entry, or no way out.
    "XLE daily: close > 50 sma.",
    "XLE daily: close > 50 sma. buy when RSI(14) < 30. exit after 8 bars.",
    "XLE daily: close > 50 sma. close < 40 sma. exit after 3 bars",
    "XLE daily: close > 200 sma. I like to buy dips. exit after 5 bars.",
    "XLE daily. close > 50 sma. exit after 8 bars.",
    // A misspelt role before the condition is no heading's condition.
    "AAPL: shrt when RSI(14) > 70, cover when RSI(14) < 30.",
    // A filter with nothing to filter, or a filter's name with no condition before it.
    "UNH: filter: rsi14 > 50. exit after 8 bars.",
    "UNH: that's my trend filter. buy when RSI(14) < 30. exit after 8 bars.",
};
INSTANTIATE_TEST_SUITE_P(RolesUnclear, RefusedWording, testing::ValuesIn(roles_unclear));

const Wording cross_shorthand[] = {
    // "x>" and "x<": a cross, the way given by the sign.
    {"DIS long sma20 x> sma50, sma20 x< sma50 exit.",
     "DIS: buy when sma20 crosses above sma50, sell when sma20 crosses below sma50."},
    {"spy: buy when rsi x> 30, sell when rsi x< 70", "SPY: buy when rsi crosses above 30, sell when rsi crosses below 70"},
    // A cross without a way, the faster average first, in a rule of one side; "x back" is the reverse cross.
    {"wmt 1h ema(20) x ema(50) long, x back = exit", "WMT 1h: buy when ema(20) crosses above ema(50), sell when ema(20) crosses below ema(50)"},
    {"XLU: short when the 10 SMA crosses the 40 SMA, cover when it crosses back.",
     "XLU: short when the 10 SMA crosses below the 40 SMA, cover when the 10 SMA crosses above the 40 SMA."},
    {"qqq 1h 20/50 ema cross: long on cross up, flat on cross down",
     "QQQ 1h: buy when the 20 ema crosses above the 50 ema, sell when the 20 ema crosses below the 50 ema."},
    {"csco: macd x signal -> long, x back -> out",
     "CSCO: buy when MACD crosses above its signal line, sell when MACD crosses below its signal line."},
    // "&&" and "& &" are "and".
    {"amzn 15m: 9ema > 21ema && close > 9ema -> long. 9ema < 21ema -> flat.",
     "AMZN 15m: buy when 9ema > 21ema and close > 9ema. Sell when 9ema < 21ema."},
    {"amzn 15m: 9ema > 21ema & & close > 9ema -> long. 9ema < 21ema -> flat.",
     "AMZN 15m: buy when 9ema > 21ema and close > 9ema. Sell when 9ema < 21ema."},    // Where a line is now: "is back above" is a state, as "is above" is.
    {"KO 1h: buy when the low is under the 50 sma and the close is back above it, exit after 4 bars",
     "KO 1h: buy when the low is below the 50 sma and the close is above the 50 sma, exit after 4 bars"},
    // A part asked and answered "no" at once is taken back.
    {"ko daily: close < lower bb buy, out at close > upper bb? no - just hold 3 bars",
     "KO daily: buy when the close is below the lower bb, exit after 3 bars"},
    {"KO daily. keltner? nah. buy when close < lower bb, sell when close > middle bb",
     "KO daily: buy when the close is below the lower bb, sell when the close is above the middle bb"},
};
INSTANTIATE_TEST_SUITE_P(CrossShorthand, ReadsLikeThePlainWords, testing::ValuesIn(cross_shorthand));

const char* const crosses_without_a_way[] = {
    // The slower average named first, an exit, or no side: which way is not plain.
    "WMT: ema(50) x ema(20) long, x back = exit",
    "WMT: buy when rsi(14) < 30, sell when the 9 ema crosses the 21 ema.",
    "WMT: the 9 ema crosses the 21 ema, exit after 3 bars.",
    "WMT: buy when the close crosses the 50 sma, exit after 3 bars.",
    // A golden cross after another pair was named: of that pair, or of the 50- and 200-day SMAs?
    "csco 1h, 20/50 sma, long the golden cross, flat on the death cross",
    // "x>=" is no cross.
    "WMT: long sma20 x>= sma50, exit after 3 bars.",
    // A bare number against an average: a price, or the length of a second average?
    "WMT 5m: ema 9 x 21 up -> long, exit after 3 bars",
    "WMT: buy when the 50 sma crosses above 150, exit after 3 bars",
};
INSTANTIATE_TEST_SUITE_P(CrossesWithoutAWay, RefusedWording, testing::ValuesIn(crosses_without_a_way));

const Wording exits[] = {
    // "close it out", a turn through zero said with "back" or "to".
    {"AMD: when MACD crosses above its signal line, go long. When it crosses back below, close it out.",
     "AMD: buy when MACD crosses above its signal line. Sell when MACD crosses below its signal line."},
    {"CAT weekly: buy when the MACD histogram flips from negative to positive, sell when it flips back to negative.",
     "CAT weekly: buy when the MACD histogram turns positive, sell when the MACD histogram turns negative."},
    {"CAT: buy when the MACD line turns to positive, sell when it goes back negative.",
     "CAT: buy when the MACD line turns positive, sell when the MACD line turns negative."},
    // How long the trade lasts, said as the exit; "a close below" is the bar's close.
    {"PFE: buy when the close is above yesterday's high. I stay in until a close below the previous day's low.",
     "PFE: buy when the close is above yesterday's high. Sell when the close is below yesterday's low."},
    {"PFE: buy when RSI(2) < 10 and hold it until RSI(2) > 70.", "PFE: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    // Another way out after a time exit, "earlier" than it.
    {"AMZN 30m: buy when the 9 EMA crosses above the 21 EMA. Exit: after 8 bars, or earlier if the 9 EMA crosses back "
     "below the 21 EMA.",
     "AMZN 30m: buy when the 9 EMA crosses above the 21 EMA. Exit when the 9 EMA crosses below the 21 EMA. Exit after 8 "
     "bars."},
    // A sentence that says nothing is added.
    {"NVDA 1h: buy when the close crosses above the 50 EMA. Use a 3% trailing stop - I don't want any other exit.",
     "NVDA 1h: buy when the close crosses above the 50 EMA. 3% trailing stop."},
    {"NVDA 1h: buy when the close crosses above the 50 EMA. A 3% trailing stop, that's the only exit.",
     "NVDA 1h: buy when the close crosses above the 50 EMA. 3% trailing stop."},
    // The previous bar in short; an average named on its own before a bare "sma".
    {"JPM: long when close > open and close > yest high; sell after 1 bar",
     "JPM: buy when close > open and close > yesterday's high. Sell after 1 bar."},
    {"$V monthly bars, 12-month sma: close > sma -> in, close < sma -> out",
     "$V monthly: buy when close > 12-month sma, sell when close < 12-month sma"},
    // Loose words of one idea, defined in parentheses at the end of the rule.
    {"DIS: buy the 20-day low break (close < 20-day low), sell after 10 bars",
     "DIS: buy when close < 20-day low, sell after 10 bars"},
    {"DIS: buy the dip (RSI(2) < 10), sell the rip (RSI(2) > 90)", "DIS: buy when RSI(2) < 10, sell when RSI(2) > 90"},
    // A condition named by the words after it.
    {"PFE: I wait for the stock to close above the previous day's high. That's my buy. Sell after 3 days.",
     "PFE: buy when the close is above yesterday's high. Sell after 3 days."},
};
INSTANTIATE_TEST_SUITE_P(Exits, ReadsLikeThePlainWords, testing::ValuesIn(exits));

const char* const unclear_exits[] = {
    // A definition in parentheses that leaves out what the loose words compare or name.
    "DIS: buy when RSI < 30 on up days (close > open), sell after 10 bars",
    "DIS: buy the 10-day low break (close < 20-day low), sell after 10 bars",
    "DIS: buy when RSI is oversold (close < 20-day low), sell after 10 bars",
    // Two definitions for one rule.
    "DIS: buy the dip (RSI(2) < 10) (close > 200 sma), sell after 3 bars",
    // A role named for no condition before it.
    "PFE: That's my buy. Buy when RSI < 30. 3% stop",
    // A bare "sma" with none named.
    "$V monthly: close > sma -> in, close < sma -> out",
};
INSTANTIATE_TEST_SUITE_P(UnclearExits, RefusedWording, testing::ValuesIn(unclear_exits));

const Wording roles_said_around[] = {
    // A role in the next sentence, said to follow the condition.
    {"PFE: I wait until price closes below the lower Bollinger band. Then I buy. I close the trade when price gets back "
     "above the middle band.",
     "PFE: buy when the close is below the lower Bollinger band, sell when the close crosses above the middle band."},
    // A rule whose role is named at its end, after another rule in the sentence.
    {"WMT: when the 20-day SMA crosses above the 50-day SMA I go long, and 20 crosses below 50 is my exit.",
     "WMT: buy when the 20-day SMA crosses above the 50-day SMA, sell when the 20-day SMA crosses below the 50-day SMA."},
    {"WMT: buy when RSI(2) < 10, and RSI(2) > 70 is the sell signal.", "WMT: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    {"WMT: RSI(2) < 10 = buy signal. RSI(2) > 70 = sell signal", "WMT: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    // A role at the end of conditions joined by "and" takes them all.
    {"crm 1h: low < lower bb & rsi14 < 30 = buy; close > mid bb = sell",
     "CRM 1h: buy when the low < the lower bb and RSI(14) < 30. Sell when the close > the middle bb."},
    // The exit said of the trade; a filter of "these shorts".
    {"NFLX: short when the 20 EMA crosses below the 50 EMA. The short gets covered when the 20 EMA crosses back above "
     "the 50 EMA. Only take these shorts while RSI(14) is under 50.",
     "NFLX: short when the 20 EMA crosses below the 50 EMA and RSI(14) < 50, cover when the 20 EMA crosses above the 50 EMA."},
    {"NFLX: buy when RSI(14) < 30. The position is closed when RSI(14) > 60.", "NFLX: buy when RSI(14) < 30, sell when RSI(14) > 60."},
    // When the signal is read, said at the end of the rule.
    {"XLK: if today's close is lower than yesterday's low, I buy at the close. I sell two days later.",
     "XLK: buy when the close < yesterday's low. Sell after 2 days."},
    // Rules numbered as a list; "close position" and "open long" as the roles.
    {"ADBE rules: 1) buy when RSI(14) < 30 2) sell when RSI(14) > 70",
     "ADBE: buy when RSI(14) < 30. Sell when RSI(14) > 70."},
    {"SQ: 1) long when rsi(2) < 10 2) exit when rsi(2) > 70 3) 3% stop", "SQ: buy when rsi(2) < 10. Sell when rsi(2) > 70. 3% stop."},
    {"ADBE. My rules: 1. Buy when RSI(2) < 10. 2. Sell when RSI(2) > 70. 3. Stop 2%.",
     "ADBE: buy when RSI(2) < 10. Sell when RSI(2) > 70. Stop 2%."},
    {"ADBE: (1) buy when close > upper bb(20, 2) (2) sell when close < middle bb",
     "ADBE: buy when close > upper bb(20, 2). Sell when close < middle bb."},
    {"ADBE: close position when RSI(14) > 70, open long when RSI(14) < 30",
     "ADBE: sell when RSI(14) > 70, buy when RSI(14) < 30"},
    // A cross back said with where it was before: the cross says it.
    {"ADBE: buy when RSI(14) crosses back above 30 after being below it; sell when RSI(14) > 70",
     "ADBE: buy when RSI(14) crosses above 30; sell when RSI(14) > 70"},
    // The side said by a verb without its condition is the side of an entry written without one.
    {"I want to short TSLA. Entry: the close crosses below the 20 EMA. Exit: the close crosses above the 20 EMA.",
     "Short TSLA when the close crosses below the 20 EMA, cover when the close crosses above the 20 EMA."},
    {"TSLA: I like to short strength. Enter when RSI(14) > 80. Exit when RSI(14) < 50.",
     "TSLA: short when RSI(14) > 80, cover when RSI(14) < 50."},
    // The first words of the prompt a condition, with no entry rule and a way out.
    {"googl 1m ema 3/8 cross up scalp, long only, tp 0.2% sl 0.1%",
     "GOOGL 1m: buy when the 3 EMA crosses above the 8 EMA. tp 0.2% sl 0.1%"},
};
INSTANTIATE_TEST_SUITE_P(RolesSaidAround, ReadsLikeThePlainWords, testing::ValuesIn(roles_said_around));

const char* const roles_not_said[] = {
    // A condition in a sentence of its own, followed by a role that does not say it follows, or that has its own condition.
    "PFE: I wait until price closes below the lower band. I buy. Exit after 3 bars",
    "PFE: I wait until price closes below the lower band. Then I buy when RSI < 30. Exit after 3 bars",
    // Numbers that do not count up from 1 make no list; a length in parentheses stays a length.
    "ADBE: 2) buy when rsi < 30 3) sell when rsi > 70",
    // Where it was before, the same way as the cross: an order of events.
    "ADBE: buy when RSI(14) crosses above 30 after being above it; sell when RSI(14) > 70",
    // A verb of one side beside an entry rule of the other.
    "TSLA: I like to short strength. Buy when RSI(14) > 80. Exit when RSI(14) < 50.",
    // "at the close" inside the rule is no timing said at its end.
    "PFE: I sell at the close when rsi > 70. buy when rsi < 30",
    // The first words a condition, but an entry rule written elsewhere.
    "googl 1m ema 3/8 cross up scalp, buy when rsi < 30, tp 0.2% sl 0.1%",
};
INSTANTIATE_TEST_SUITE_P(RolesNotSaid, RefusedWording, testing::ValuesIn(roles_not_said));

const Wording arrows_between_rules[] = {
    // An arrow after a rule with its own role, before another role, starts the next rule.
    {"tsla: short when 9ema crosses under 21ema -> cover on cross back up. sl 1.5%",
     "TSLA: short when the 9 EMA crosses below the 21 EMA, cover when the 9 EMA crosses above the 21 EMA. Stop 1.5%."},
    {"qqq: long when rsi(2) < 10 -> out when rsi(2) > 70", "QQQ: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    {"xom: buy on close > upper bb(20, 2) -> sell on the cross back",
     "XOM: buy when close > upper bb(20, 2), sell when close crosses below upper bb(20, 2)."},
    // The role said again after the arrow stays one rule.
    {"xom: short when close < 20d low -> short. cover after 3 days", "XOM: short when close < 20d low. Cover after 3 days."},
};
INSTANTIATE_TEST_SUITE_P(ArrowsBetweenRules, ReadsLikeThePlainWords, testing::ValuesIn(arrows_between_rules));

const char* const arrows_without_a_rule[] = {
    // The role after the arrow still needs its condition; a cross back the way of the cross before is unclear.
    "SPY: buy when rsi(14) < 30 -> sell",
    "SPY: short when the 9 ema crosses under the 21 ema -> cover on the cross back down",
};
INSTANTIATE_TEST_SUITE_P(ArrowsWithoutARule, RefusedWording, testing::ValuesIn(arrows_without_a_rule));

const Wording swapped_short_words[] = {
    // "teh", "hte" and "adn" are "the" and "and" in a rule.
    {"MSFT weekly: buy when the 10 EMA crosses above teh 30 EMA adn RSI(14) > 50. Exit when hte 10 EMA crosses below "
     "the 30 EMA.",
     "MSFT weekly: buy when the 10 EMA crosses above the 30 EMA and RSI(14) > 50. Exit when the 10 EMA crosses below "
     "the 30 EMA."},
    {"wmt 20 sma vs 100 sma, long teh cross up, flat on teh cross down",
     "WMT: buy when the 20 SMA crosses above the 100 SMA, sell when the 20 SMA crosses below the 100 SMA."},
};
INSTANTIATE_TEST_SUITE_P(SwappedShortWords, ReadsLikeThePlainWords, testing::ValuesIn(swapped_short_words));

const char* const other_short_slips[] = {
    // Other slips in short words stay unread.
    "MSFT: buy when the close crosses above ten 20 SMA. Sell after 5 days.",
    "MSFT: buy when the close crosses above th 20 SMA. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(OtherShortSlips, RefusedWording, testing::ValuesIn(other_short_slips));

const Wording roles_as_nouns[] = {
    // The role named as a noun: "the trigger would be ...", "my exit will be ...".
    {"I want to short TSLA. The trigger would be the close crossing below the 20-day EMA. I'd cover when the close "
     "crosses back above the 20-day EMA.",
     "Short TSLA when the close crosses below the 20-day EMA, cover when the close crosses above the 20-day EMA."},
    {"AMD: my trigger is RSI(14) crossing above 30, and my exit will be RSI(14) crossing below 70.",
     "AMD: buy when RSI(14) crosses above 30, sell when RSI(14) crosses below 70."},
    {"AMD: the entry would be the close above the 20 EMA. The exit would be the close below the 20 EMA.",
     "AMD: buy when the close > the 20 EMA, sell when the close < the 20 EMA."},
    // The role named after its condition, with "as" or as a purpose.
    {"WMT: I want the golden cross as the entry and the death cross as my exit.",
     "WMT: buy when the 50-day SMA crosses above the 200-day SMA, sell when the 50-day SMA crosses below the 200-day SMA."},
    {"V: I'm going to use the MACD histogram crossing below zero as my signal to exit, and its crossing above zero to "
     "enter. 8% stop.",
     "V: buy when the MACD histogram crosses above 0, sell when the MACD histogram crosses below 0. 8% stop."},
    {"KO: RSI(2) < 10 to buy and RSI(2) > 70 to sell", "KO: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    // The entry announced before a colon, spelled out by what has to hold after it.
    {"GS: I'm looking for a breakout with confirmation: the close has to cross above the 20-day high and the MACD "
     "line has to be above its signal line. 3% stop.",
     "GS: buy when the close crosses above the 20-day high and the MACD line is above the MACD signal line. 3% stop."},
    {"GS: what I want is a long entry: RSI(14) has to be below 30. Sell when RSI(14) > 70.",
     "GS: buy when RSI(14) < 30, sell when RSI(14) > 70."},
};
INSTANTIATE_TEST_SUITE_P(RolesAsNouns, ReadsLikeThePlainWords, testing::ValuesIn(roles_as_nouns));

const char* const roles_as_nouns_unclear[] = {
    // One condition named as both roles.
    "AAPL: RSI(14) < 30 as the entry and as the exit. 3% stop",
    // An announcement that says more than the entry (a kind of market, the other side) or stands apart from
    // the conditions leaves them filters of no entry.
    "GS: I'm looking for a breakout in tech: the close has to cross above the 20-day high. 3% stop.",
    "GS: I'm looking for a breakdown: the close has to cross below the 20-day low. 3% stop.",
    "GS: I'm looking for a breakout. The close has to cross above the 20-day high. 3% stop.",
    // "as" before anything but a role stays unread.
    "AAPL: I use the close above the 200 SMA as a guide and buy when RSI(14) < 30. 3% stop",
};
INSTANTIATE_TEST_SUITE_P(RolesAsNounsUnclear, RefusedWording, testing::ValuesIn(roles_as_nouns_unclear));

const Wording said_again_or_corrected[] = {
    // "no matter what" after a time exit says the time exit again.
    {"QQQ 30m: buy when the 9 EMA crosses over the 21 EMA. I hold for 8 bars and then close it out no matter what.",
     "QQQ 30m: buy when the 9 EMA crosses above the 21 EMA. Sell after 8 bars."},
    {"QQQ 30m: buy when the 9 EMA crosses over the 21 EMA, hold 5 bars and sell regardless.",
     "QQQ 30m: buy when the 9 EMA crosses above the 21 EMA. Sell after 5 bars."},
    // A cross said again as the two bars it spans, in parentheses.
    {"JPM: buy when the close crosses up through the 10-day SMA (below it the day before, above it today). Sell after 5 "
     "days.",
     "JPM: buy when the close crosses above the 10-day SMA. Sell after 5 days."},
    {"JPM: short when the close crosses below the 10-day SMA (it was above it yesterday, now below it). Cover after 5 days.",
     "JPM: short when the close crosses below the 10-day SMA. Cover after 5 days."},
    // The whole bar past a line, said of the low above it or the high below it.
    {"xlk daily long when low > ema 10 (whole bar above it), exit close < ema 10",
     "XLK: buy when the low > the 10 EMA, sell when the close < the 10 EMA."},
    {"XLK: short when the high is below the 10 EMA (entire candle below it), cover when the close > the 10 EMA",
     "XLK: short when the high < the 10 EMA, cover when the close > the 10 EMA."},
    // A condition corrected at once, with a word that says so, is the corrected one.
    {"tlt 2h long when close x below ema 100 - wait no, when close x above ema 100. exit on x below. sl 1%",
     "TLT 2h: buy when the close crosses above the 100 EMA, sell when the close crosses below the 100 EMA. Stop 1%."},
    {"TLT: buy if RSI(2) < 5, scratch that, if RSI(2) < 10. Sell after 5 days.", "TLT: buy when RSI(2) < 10. Sell after 5 days."},
    {"TLT: buy when RSI(2) < 10 and sell when RSI(2) > 70, sorry, when RSI(2) > 80.",
     "TLT: buy when RSI(2) < 10, sell when RSI(2) > 80."},
    // The condition, or every condition of the rule, said again in parentheses; a value said again after
    // "meaning".
    {"NKE: buy when the close is above the 40-day high (close > prior 40 highs). Sell after 6 days.",
     "NKE: buy when the close is above the 40-day high. Sell after 6 days."},
    {"NKE: buy when RSI(5) drops under 20 (rsi 5 crosses below 20). Sell when RSI(5) > 60.",
     "NKE: buy when RSI(5) crosses below 20. Sell when RSI(5) > 60."},
    {"nke: long when 10 ema > 30 ema and close > 10 ema (close above 10 ema and 10 ema above 30 ema), out after 5 bars",
     "NKE: buy when the 10 EMA is above the 30 EMA and the close is above the 10 EMA. Sell after 5 days."},
    {"nke: short when 50sma x below 200sma (death cross), cover after 10 bars",
     "NKE: short when the 50-day SMA crosses below the 200-day SMA. Cover after 10 days."},
    {"NKE weekly: buy when the close crosses above the 26-week high, meaning the highest high of the prior 26 weeks. Sell "
     "after 4 bars.",
     "NKE weekly: buy when the close crosses above the 26-week high. Sell after 4 bars."},
};
INSTANTIATE_TEST_SUITE_P(SaidAgainOrCorrected, ReadsLikeThePlainWords, testing::ValuesIn(said_again_or_corrected));

const char* const not_said_again_or_corrected[] = {
    // "no matter what" with no time exit, or after a condition.
    "QQQ 30m: buy when the 9 EMA crosses over the 21 EMA. Then close it out no matter what.",
    "QQQ 30m: buy when the 9 EMA crosses over the 21 EMA. Sell after 8 bars, or sell when RSI(14) > 70 no matter what.",
    // Bars that do not span the cross's way, or a whole bar the low (or the close) does not say.
    "JPM: buy when the close crosses up through the 10-day SMA (above it the day before, below it today). Sell after 5 days.",
    "XLK: buy when the low > the 10 EMA (whole bar below it), sell when the close < the 10 EMA",
    "XLK: buy when the close > the 10 EMA (whole bar above it), sell when the close < the 10 EMA",
    // A second condition without a word of correction, or a correction with nothing after it.
    "TLT: buy when the close crosses below the 100 EMA, when the close crosses above the 100 EMA. Sell after 5 days.",
    "TLT: buy when the close crosses below the 100 EMA - wait no. Sell after 5 days.",
    // Parentheses or "meaning" that say another length, another way of crossing, another value, more, or
    // a named cross of other averages.
    "NKE: buy when the close is above the 40-day high (close > prior 20 highs). Sell after 6 days.",
    "NKE: buy when the close is above the 40-day high (close crosses above the 40-day high). Sell after 6 days.",
    "NKE: buy when the close is above the 40-day high (close > prior 40 highs and rsi(2) < 10). Sell after 6 days.",
    "nke: long when 10 ema > 30 ema or close > 10 ema (close above 10 ema and 10 ema above 30 ema), out after 5 bars",
    "NKE: short when the 20-day SMA crosses below the 50-day SMA (death cross), cover after 10 days.",
    "NKE weekly: buy when the close crosses above the 26-week high, meaning the highest high of the prior 13 weeks. Sell "
    "after 4 bars.",
    "NKE weekly: buy when the close crosses above the 26-week high, i.e. the highest close of the prior 26 weeks. Sell "
    "after 4 bars.",
};
INSTANTIATE_TEST_SUITE_P(NotSaidAgainOrCorrected, RefusedWording, testing::ValuesIn(not_said_again_or_corrected));

const Wording limits_and_habits[] = {
    // A holding time said as a limit is that holding time.
    {"F: buy when the close crosses above the 30-day EMA. Sell when the close crosses below the 30-day EMA, or after "
     "25 days at most.",
     "F: buy when the close crosses above the 30-day EMA. Sell when the close crosses below the 30-day EMA. Sell after "
     "25 days."},
    {"F: buy when the close crosses above the 30-day EMA. Sell after 10 days at the latest.",
     "F: buy when the close crosses above the 30-day EMA. Sell after 10 days."},
    // What the price does after a condition, said of "it", is no part of the idea the rule spells out.
    {"SPY 1h: I've noticed that when RSI(14) dips under 30 it tends to bounce. So buy when RSI(14) drops below 30, sell "
     "once it gets back above 50.",
     "SPY 1h: buy when RSI(14) crosses below 30, sell when RSI(14) crosses above 50."},
};
INSTANTIATE_TEST_SUITE_P(LimitsAndHabits, ReadsLikeThePlainWords, testing::ValuesIn(limits_and_habits));

const char* const limits_and_habits_unclear[] = {
    // A limit followed by a condition of its own, and an idea that is not the rule written.
    "F: buy when the close crosses above the 30-day EMA. Sell after 10 days at the most when RSI(14) > 70.",
    "SPY 1h: I've noticed that when RSI(14) dips under 30 it tends to bounce. So buy when RSI(14) drops below 25, sell "
    "once it gets back above 50.",
    "SPY 1h: I've noticed that when RSI(14) dips under 30 it tends to bounce when the close > the 200 SMA. So buy when "
    "RSI(14) drops below 30, sell once it gets back above 50.",
};
INSTANTIATE_TEST_SUITE_P(LimitsAndHabitsUnclear, RefusedWording, testing::ValuesIn(limits_and_habits_unclear));

const Wording wishes_to_enter[] = {
    // "I only want to buy" is "only buy": the entry itself, or a filter of another entry.
    {"COST: The idea is that I only want to buy the golden cross when the ATR(14) is below 10. Sell on the death cross.",
     "COST: buy when the 50-day SMA crosses above the 200-day SMA and ATR(14) < 10. Sell when the 50-day SMA crosses "
     "below the 200-day SMA."},
    {"COST: I only want to go long when the close > the 200 SMA. Buy when RSI(2) < 10. Sell when RSI(2) > 70.",
     "COST: buy when the close > the 200 SMA and RSI(2) < 10. Sell when RSI(2) > 70."},
};
INSTANTIATE_TEST_SUITE_P(WishesToEnter, ReadsLikeThePlainWords, testing::ValuesIn(wishes_to_enter));

// "Only short while ...", "..., but only when ... so I'm buying": a condition every entry of that side
// meets, however the verb is worded; never an entry of its own.
const Wording only_with_a_side[] = {
    {"BA: Short when the 20 SMA crosses below the 100 SMA. Cover when the 20 SMA crosses back above. Only short while "
     "the RSI(14) is under 50.",
     "BA: Short when the 20 SMA crosses below the 100 SMA and the RSI(14) < 50. Cover when the 20 SMA crosses above "
     "the 100 SMA."},
    {"HD: go long when the RSI(14) is over 50, but only when the close is over the 200 sma so I'm buying strength. "
     "Exit at a 5% profit.",
     "HD: buy when the RSI(14) > 50 and the close > the 200 sma. Take profit 5%."},
    {"HD: buy when rsi(2) < 10 as long as the close is over the 200 sma. Exit at a 5% profit.",
     "HD: buy when rsi(2) < 10 and the close > the 200 sma. Take profit 5%."},
};
INSTANTIATE_TEST_SUITE_P(OnlyWithASide, ReadsLikeThePlainWords, testing::ValuesIn(only_with_a_side));

const char* const only_with_the_other_side[] = {
    // The side of "only" against the side of the rules, and a condition that cannot hold with the entry's.
    "BA: Buy when the 20 SMA crosses above the 100 SMA. Sell when the 20 SMA crosses back below. Only short while the "
    "RSI(14) is under 50.",
    "BA: Short when the 20 SMA crosses below the 100 SMA. Cover when the 20 SMA crosses back above. Only buy while the "
    "RSI(14) is under 50.",
    "HD: go long when the RSI(14) is over 70, but only when the RSI(14) is under 30 so I'm buying oversold. Exit at a "
    "5% profit.",
};
INSTANTIATE_TEST_SUITE_P(OnlyWithTheOtherSide, RefusedWording, testing::ValuesIn(only_with_the_other_side));

// The multiplication sign is an "x"; an entry on a death cross with no side said is a short, as the
// death cross alone is; a condition said twice in one rule is one condition.
const Wording signs_sides_and_repeats[] = {
    {"GLD: buy when RSI(2) < 10. Sell when RSI(2) > 70. sl 2×ATR, tp 3 × atr.",
     "GLD: buy when RSI(2) < 10. Sell when RSI(2) > 70. Stop 2x ATR. Target 3x ATR."},
    {"EEM weekly: death cross entry, 3% trailing stop.",
     "EEM weekly: short when the 50 SMA crosses below the 200 SMA. 3% trailing stop."},
    {"EEM: enter on the death cross. Exit on the golden cross.",
     "EEM: short when the 50-day SMA crosses below the 200-day SMA. Cover when the 50-day SMA crosses above the "
     "200-day SMA."},
    {"EEM: buy the death cross, sell the golden cross.",
     "EEM: buy when the 50-day SMA crosses below the 200-day SMA. Sell when the 50-day SMA crosses above the 200-day "
     "SMA."},
    {"SPY: buy when the 50-day simple moving average crosses above the 200-day one, the classic golden cross, and get "
     "out when the opposite happens.",
     "SPY: buy when the 50-day SMA crosses above the 200-day SMA. Sell when the 50-day SMA crosses below the 200-day "
     "SMA."},
};
INSTANTIATE_TEST_SUITE_P(SignsSidesAndRepeats, ReadsLikeThePlainWords, testing::ValuesIn(signs_sides_and_repeats));

const char* const stray_signs[] = {
    // A unit behind a sign the reader does not know is no percent.
    "GLD: buy when RSI(2) < 10. Sell when RSI(2) > 70. sl 2 ~ATR.",
    "GLD: buy when RSI(2) < 10. Sell when RSI(2) > 70. tp 4 @ atr.",
};
INSTANTIATE_TEST_SUITE_P(StraySigns, RefusedWording, testing::ValuesIn(stray_signs));

// Chat's short forms: a pair named with its side and nothing else enters on its cross that side's way;
// "on reverse", "on golden", "dn", "stop lose", "too", and someone's next verb without its subject.
const Wording chat_short_forms[] = {
    {"TLT weekly: 13/34 EMA cross, long only, exit on reverse cross.",
     "TLT weekly: buy when the 13 EMA crosses above the 34 EMA. Sell when the 13 EMA crosses below the 34 EMA."},
    {"TLT weekly: 13/34 EMA cross, short only, cover on reverse.",
     "TLT weekly: short when the 13 EMA crosses below the 34 EMA. Cover when the 13 EMA crosses above the 34 EMA."},
    {"iwm daily short on death cross, cover on golden, 2x atr stop",
     "IWM: short when the 50-day SMA crosses below the 200-day SMA. Cover when the 50-day SMA crosses above the "
     "200-day SMA. Stop 2x ATR."},
    {"wmt weekly long ema 5 x ema 20 up, exit ema5 x ema20 dn.",
     "WMT weekly: buy when the 5 EMA crosses above the 20 EMA. Sell when the 5 EMA crosses below the 20 EMA."},
    {"DIS hourly: buy when the close crosses above the 100 SMA, sell when it crosses below. Take profit 2%, stop lose 1%.",
     "DIS hourly: buy when the close crosses above the 100 SMA, sell when the close crosses below the 100 SMA. Take "
     "profit 2%. Stop loss 1%."},
    {"GLD weekly: buy when the close is above the 30 SMA and the 10 EMA is above the 30 SMA too. Sell when the close "
     "drops below the 30 SMA.",
     "GLD weekly: buy when the close > the 30 SMA and the 10 EMA > the 30 SMA. Sell when the close crosses below the "
     "30 SMA."},
    {"SPY 5 mins: a buddy trades it, and he goes long when the 8 EMA crosses above the 34 EMA, then gets out when "
     "the 8 crosses back under the 34.",
     "SPY 5 mins: buy when the 8 EMA crosses above the 34 EMA. Sell when the 8 EMA crosses below the 34 EMA."},
    {"QQQ 4h: I go long when the close is above the 50 EMA. I exit when the close goes below the 50 EMA. I also trail "
     "a 2.5% stop behind it.",
     "QQQ 4h: buy when the close > the 50 EMA. Sell when the close crosses below the 50 EMA. 2.5% trailing stop."},
    {"PFE mnthly: buy close > 10 SMA, sell close < 10 SMA.", "PFE monthly: buy when close > 10 SMA, sell when close < 10 SMA."},
    {"WMT: buy when the close crosses above the 20 SMA. Sell when the close crosses below the 10 SMA. Start 50k.",
     "WMT: buy when the close crosses above the 20 SMA. Sell when the close crosses below the 10 SMA. Initial capital "
     "$50,000."},
};
INSTANTIATE_TEST_SUITE_P(ChatShortForms, ReadsLikeThePlainWords, testing::ValuesIn(chat_short_forms));

const char* const chat_short_forms_unclear[] = {
    // A pair named with no side is no entry; "on reverse" after an entry that crosses nothing; a start
    // without an amount's unit.
    "TLT weekly: 13/34 EMA cross, exit on reverse cross.",
    "GLD weekly: buy when RSI(14) < 30, out on reverse.",
    "WMT: buy when the close crosses above the 20 SMA. Sell when the close crosses below the 10 SMA. Start 50.",
};
INSTANTIATE_TEST_SUITE_P(ChatShortFormsUnclear, RefusedWording, testing::ValuesIn(chat_short_forms_unclear));

// Half of the money, "whichever happens" between alternatives, a gap named after the condition that
// spells it out, and a stop said as the drop from where the trade was bought.
const Wording said_around_the_rules[] = {
    {"AMZN: buy when the close > the 20-day high. Sell when the close < the 10-day low. Starting capital $30k, half "
     "of it per trade.",
     "AMZN: buy when the close > the 20-day high. Sell when the close < the 10-day low. Initial capital $30,000. "
     "Position size 50%."},
    {"JNJ: buy when RSI(14) < 30, sell when RSI(14) > 70. I'd only put half of my money in.",
     "JNJ: buy when RSI(14) < 30, sell when RSI(14) > 70. Position size 50%."},
    {"META hourly: buy when RSI(14) drops under 30 or when the close drops under the lower band, whichever happens. "
     "Sell when RSI(14) > 50.",
     "META hourly: buy when RSI(14) crosses below 30 or when the close crosses below the lower band. Sell when "
     "RSI(14) > 50."},
    {"HD: buy when todays open > yesterdays close (gap up), exit close < open. 1% sl",
     "HD: buy when the open > yesterday's close. Sell when the close < the open. Stop loss 1%."},
    {"COST: if the close crosses above the 20-day high, I buy. I sell after 10 days, or if it drops 4% from where I "
     "bought.",
     "COST: buy when the close crosses above the 20-day high. Sell after 10 days. Stop loss 4%."},
};
INSTANTIATE_TEST_SUITE_P(SaidAroundTheRules, ReadsLikeThePlainWords, testing::ValuesIn(said_around_the_rules));

const char* const said_around_the_rules_unclear[] = {
    // A gap named against its condition, and a drop said of no entry.
    "HD: buy when todays open < yesterdays close (gap up), exit close < open. 1% sl",
    "COST: if the close crosses above the 20-day high, I buy. I sell after 10 days, or if it drops 4%.",
    "JNJ: buy when RSI(14) < 30, sell when RSI(14) > 70. Half of it goes to bonds.",
};
INSTANTIATE_TEST_SUITE_P(SaidAroundTheRulesUnclear, RefusedWording, testing::ValuesIn(said_around_the_rules_unclear));

const char* const wishes_without_a_rule[] = {
    "COST: I only want to buy. Sell when RSI(2) > 70.",
};
INSTANTIATE_TEST_SUITE_P(WishesWithoutARule, RefusedWording, testing::ValuesIn(wishes_without_a_rule));

}  // namespace rule_wording
