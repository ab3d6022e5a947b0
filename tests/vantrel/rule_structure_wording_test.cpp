// How rules are put together in chat and in longer posts: named crosses as whole
// rules, roles said by a word or by their place, and exits beside targets. Each
// wording reads as the plain rule beside it; its near misses are refused.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"
#include "wording_tables.hpp"

namespace rule_structure_wording {

namespace json = boost::json;
using wording_tables::ReadsLikeThePlainWords;
using wording_tables::RefusedWording;
using wording_tables::Wording;

#define GOLDEN "the 50-day SMA crosses above the 200-day SMA"
#define DEATH "the 50-day SMA crosses below the 200-day SMA"

const Wording named_crosses[] = {
    // The named cross with its role after it, the rules one after the other without a comma.
    {"spy golden cross in death cross out", "SPY: buy when " GOLDEN ", sell when " DEATH "."},
    {"dia golden cross entry death cross exit, 1% comms", "DIA: buy when " GOLDEN ", sell when " DEATH ". commission 1%"},
    {"xlk daily golden x long death x flat", "XLK daily: buy when " GOLDEN ", sell when " DEATH "."},
    // The role before each cross.
    {"iwm short death cross cover golden cross sl 5%", "IWM: short when " DEATH ", cover when " GOLDEN ". 5% stop."},
    {"nke buy golden cross sell death cross", "NKE: buy when " GOLDEN ", sell when " DEATH "."},
    // The exit said not to be the death cross: only the way out given counts.
    {"NKE: buy the golden cross, no death-cross exit, sell after 40 bars.", "NKE: buy when " GOLDEN ". Sell after 40 bars."},
    {"NKE: buy the golden cross but without a death cross exit; 8% trailing stop.",
     "NKE: buy when " GOLDEN ". 8% trailing stop."},
    {"NKE: buy the golden cross. No exit on the death cross, just a 10% target.",
     "NKE: buy when " GOLDEN ". 10% target."},
};
INSTANTIATE_TEST_SUITE_P(NamedCrosses, ReadsLikeThePlainWords, testing::ValuesIn(named_crosses));

const char* const named_crosses_unclear[] = {
    // A cross with no role of its own next to a rule, or a role with no cross.
    "qqq golden cross in death cross",
    "qqq golden cross in rsi out",
    // Said to be no exit, yet written as the exit.
    "DIA: buy the golden cross. No death cross exit: sell when " DEATH ".",
    "DIA golden cross in death cross out, no death cross exit",
};
INSTANTIATE_TEST_SUITE_P(NamedCrossesUnclear, RefusedWording, testing::ValuesIn(named_crosses_unclear));

const Wording roles_in_chat[] = {
    // "in" and "out" opening a rule are the entry and the exit.
    {"ORCL daily: out when close < 20 EMA, in when close > 20 EMA.",
     "ORCL daily: buy when close > 20 EMA, sell when close < 20 EMA."},
    {"orcl: in if rsi(2) < 10, out if rsi(2) > 70", "ORCL: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    // "in on …" and "out on …", the two rules one after the other without a comma.
    {"DIA in on golden cross out on death cross", "DIA: buy when " GOLDEN ", sell when " DEATH "."},
    {"ko: in on rsi(2) < 10 out on rsi(2) > 70", "KO: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    {"hd weekly. in on close > 30 ema out on close < 30 ema",
     "HD weekly: buy when close > 30 EMA, sell when close < 30 EMA."},
    // A condition and its verb, then another condition and its verb closing the clause, without a comma.
    {"MO: 20/50 ema x up long x down flat", "MO: buy when 20 EMA crosses above 50 EMA, sell when 20 EMA crosses below 50 EMA."},
    {"MO: close < lower bb long close > middle bb out, sl 3%",
     "MO: buy when close < lower bb, sell when close > middle bb. stop 3%."},
    {"mo rsi(3) < 15 buy rsi(3) > 70 sell", "MO: buy when RSI(3) < 15, sell when RSI(3) > 70."},
    // "out" with its bare comparison: past the line of the rule before; with a line of its own, past that one.
    {"WMT: long if close > 40 ema, out below.", "WMT: buy when close > 40 EMA, sell when close < 40 EMA."},
    {"WMT: short if close < 40 ema; out above it", "WMT: short when close < 40 EMA, cover when close > 40 EMA."},
    {"WMT: long if close > 40 ema, out below the 100 ema. 3% stop",
     "WMT: buy when close > 40 EMA, sell when close < 100 EMA. Stop 3%."},
    // "either" before alternatives joined by "or".
    {"QQQ: long on either rsi(3) < 10 or close < lower bb. exit close > sma(5)",
     "QQQ: buy when rsi(3) < 10 or close < lower bb. sell when close > sma(5)."},
    // A side's bias is a condition of every entry of that side.
    {"MSFT: 50 sma > 200 sma = long bias; buy when rsi(14) crosses above 40. sell when rsi(14) > 70.",
     "MSFT: buy when 50 sma > 200 sma and rsi(14) crosses above 40. sell when rsi(14) > 70."},
    {"AMD: short bias when close < 100 sma. short when rsi(14) crosses below 60. cover when rsi(14) < 30.",
     "AMD: short when close < 100 sma and rsi(14) crosses below 60. cover when rsi(14) < 30."},
    // A labelled filter said in words, and the side with its condition.
    {"ko daily. filter: only long while close > 100 sma. entry: rsi(3) < 15. exit: rsi(3) > 60.",
     "KO: buy when close > 100 sma and rsi(3) < 15. sell when rsi(3) > 60."},
    {"ko: only long above the 200 ema. buy when rsi(3) < 15. sell when rsi(3) > 60.",
     "KO: buy when close > 200 ema and rsi(3) < 15. sell when rsi(3) > 60."},
    // A word or two naming the entry, defined after the colon.
    {"I buy Pepsi on dips: when RSI(5) drops under 20. I sell when RSI(5) gets above 60.",
     "PEP: buy when RSI(5) crosses below 20, sell when RSI(5) crosses above 60."},
    // The side named as a noun before the colon that opens the rules.
    {"TSLA: the plan is a simple short: when RSI(7) climbs above 80 I short, and I cover when it falls under 40.",
     "TSLA: short when RSI(7) crosses above 80, cover when RSI(7) crosses below 40."},
    // Roles said as positions: opened, closed, a short bought back; the side said before "on".
    {"XLE: open a long position when RSI(14) < 30, close the position when RSI(14) > 70.",
     "XLE: buy when RSI(14) < 30, sell when RSI(14) > 70."},
    {"XLE 1h, short only. Sell short when RSI(14) > 70. Buy to cover when RSI(14) < 50.",
     "XLE 1h: short when RSI(14) > 70, cover when RSI(14) < 50."},
    {"Trade XLE long only on daily bars. Buy when RSI(14) < 30, sell when RSI(14) > 70.",
     "XLE: buy when RSI(14) < 30, sell when RSI(14) > 70."},
};
INSTANTIATE_TEST_SUITE_P(RolesInChat, ReadsLikeThePlainWords, testing::ValuesIn(roles_in_chat));

const char* const roles_in_chat_unclear[] = {
    // A bias with no condition, or against the side of the entry.
    "AMD: long bias. buy when rsi(14) < 30. sell after 5 bars.",
    "MSFT: 50 sma > 200 sma = long bias; short when rsi(14) crosses below 60. cover after 5 bars.",
    // "in" that is no entry: staying in names no way in.
    "ORCL daily: out when close < 50 SMA, stay in when close > 50 SMA.",
    // Two rules of one side, a rule without its closing verb, a cross with no pair named before it.
    "MO: rsi(3) < 15 buy rsi(3) > 70 buy",
    "MO 20/50 ema x up long x down",
    "MO: x up long. sell after 5 days",
    // The bare comparison after a rule of two conditions: past which line?
    "WMT: long if close > 40 ema and rsi(14) > 50, out below.",
    "WMT: long if close > 40 ema and rsi(14) > 50, sell when below.",
    // "either" with no second alternative.
    "QQQ: long on either rsi(3) < 10. exit close > sma(5)",
    // "in on" with no rule of its own, or inside a sentence that is no rule.
    "DIA in on golden cross out on",
    "DIA: I'm all in on golden cross out on death cross",
    // A name that adds to the definition: a kind of market, a size of move.
    "I buy Pepsi on dips in an uptrend: when RSI(5) drops under 20. I sell when RSI(5) gets above 60.",
    "I buy Pepsi on big red days: when RSI(5) drops under 20. I sell when RSI(5) gets above 60.",
    // The side announced is not the side traded.
    "TSLA: the plan is a simple short: when RSI(7) climbs above 80 I buy, and I sell when it falls under 40.",
    // Loose words and a word that would define them, with nothing after it in its sentence.
    "KO: buy when RSI(14) < 30, sell when RSI(14) > 70. 5% below my entry, as a rule.",
    "KO: buy when RSI(14) < 30, sell when RSI(14) > 70. Out when momentum fades, specifically. Stop 3%.",
};
INSTANTIATE_TEST_SUITE_P(RolesInChatUnclear, RefusedWording, testing::ValuesIn(roles_in_chat_unclear));

const Wording exits_beside_targets[] = {
    // A gain or a stop as one more way out of the exit said before it.
    {"Buy KO when RSI(2) < 10. Sell after 5 days or on a 4% gain.", "Buy KO when RSI(2) < 10. Sell after 5 days. 4% target."},
    {"Short TSLA when RSI(14) > 75. Cover when RSI(14) < 50 or at a 6% profit.",
     "Short TSLA when RSI(14) > 75. Cover when RSI(14) < 50. Take profit 6%."},
    {"Short TSLA when RSI(14) > 75. Cover at a 5% profit with a 2% stop.",
     "Short TSLA when RSI(14) > 75. Take profit 5%, stop 2%."},
    {"Buy KO when RSI(2) < 10. Take profit at a 3% gain.", "Buy KO when RSI(2) < 10. Take profit 3%."},
    // The trade an exit closes, named by its side.
    {"Short XLE when RSI(14) crosses below 70. Cover the short after 10 bars or at a 2% stop.",
     "Short XLE when RSI(14) crosses below 70. Cover after 10 bars. Stop 2%."},
    {"Short XLE when RSI(14) crosses below 70. Close my short position when RSI(14) < 40.",
     "Short XLE when RSI(14) crosses below 70. Cover when RSI(14) < 40."},
    // The time exit for the trades that neither the stop nor the target (nor the exit rule) closed.
    {"XOM: buy when RSI(2) < 10 with a 3% stop and a 6% target, and if neither of them gets hit, sell after 8 bars.",
     "XOM: buy when RSI(2) < 10. Stop 3%, target 6%. Sell after 8 bars."},
    {"XOM: buy when RSI(2) < 10, sell when RSI(2) > 80. If neither happens I close it after 8 days.",
     "XOM: buy when RSI(2) < 10, sell when RSI(2) > 80. Sell after 8 days."},
    {"XOM: buy when RSI(2) < 10. 4% target, 2% stop; when none of them triggers, out after 12 bars.",
     "XOM: buy when RSI(2) < 10. Target 4%, stop 2%. Sell after 12 bars."},
};
INSTANTIATE_TEST_SUITE_P(ExitsBesideTargets, ReadsLikeThePlainWords, testing::ValuesIn(exits_beside_targets));

const char* const exits_beside_targets_unclear[] = {
    // The gain after an entry, or a move within a day, is no target.
    "Buy KO when RSI(2) < 10 or on a 4% gain. Sell after 5 days.",
    "Buy KO when RSI(2) < 10. Sell after 5 days or on a 4% gain in a day.",
    // "Neither" with nothing before it to name, or with a condition of its own.
    "XOM: buy when RSI(2) < 10. If neither happens, sell after 8 bars.",
    "XOM: buy when RSI(2) < 10, 2% stop. If neither happens sell after 8 bars when RSI(2) > 50.",
};
INSTANTIATE_TEST_SUITE_P(ExitsBesideTargetsUnclear, RefusedWording, testing::ValuesIn(exits_beside_targets_unclear));

const Wording rules_said_around[] = {
    // "the signal is", opening its sentence: the entry, its side said elsewhere; the cross said again is one.
    {"I'd like to backtest a short on XLF. The signal is the death cross. Cover after 30 bars.",
     "XLF: short when " DEATH ". Cover after 30 bars."},
    {"I'd like to backtest a short on XLF. The signal is the death cross, the 50 day crossing below the 200 day. "
     "Cover after 30 bars.",
     "XLF: short when " DEATH ". Cover after 30 bars."},
    // What the price does, said before the rule that spells it out.
    {"I think Intel breaks down when the close drops under the 50-day SMA. So short INTC when the close crosses below "
     "the 50-day SMA; cover after 10 bars.",
     "INTC: short when the close crosses below the 50-day SMA. Cover after 10 bars."},
    // The rule not taken, said beside the one that is.
    {"AAPL: buy the golden cross, but as an exit I'd rather use the close below the 50-day SMA instead of waiting for a "
     "death cross.",
     "AAPL: buy when " GOLDEN ", sell when the close is below the 50-day SMA."},
    {"AAPL: buy the golden cross. Sell when RSI(14) > 75 rather than on the death cross.",
     "AAPL: buy when " GOLDEN ", sell when RSI(14) > 75."},
    // The entry and the exit named as nouns, the entry's side said with it.
    {"I trade VALE daily. The entry is short when the close is below the 30 EMA and the 30 EMA is below the 60 EMA. "
     "The exit is when the close is above the 30 EMA.",
     "VALE: short when close < 30 EMA and 30 EMA < 60 EMA. Cover when close > 30 EMA."},
    // A label, then the verb that says the side; the trade opened without its article.
    {"XOP daily. Entry: short when the close falls below the 30-day low. Exit: cover when the close gets back above "
     "the 20-day SMA.",
     "XOP: short when the close crosses below the 30-day low. Cover when the close crosses above the 20-day SMA."},
    {"XOP daily: when the close crosses above the 30-day high, open long position. When it falls below the 20 EMA, close "
     "the position.",
     "XOP: buy when the close crosses above the 30-day high. Sell when the close crosses below the 20 EMA."},
    // A condition waited for, named as the whole entry by the sentence after it.
    {"NVDA: I wait for the 10 EMA to cross above the 30 EMA. That's the entire entry. Sell after 15 bars.",
     "NVDA: buy when the 10 EMA crosses above the 30 EMA. Sell after 15 bars."},
    // A condition told first, then the role that takes it: "when that happens", "on that".
    {"I've seen that on TSLA when RSI(7) climbs above 85 it tends to drop for a few days. I want to short when that "
     "happens and cover after 4 days.",
     "TSLA: short when RSI(7) crosses above 85. Cover after 4 days."},
    {"TSLA: when the close is under the lower band and RSI(14) < 25, it usually rebounds. I'd test buying on that, "
     "holding 5 bars.",
     "TSLA: buy when the close is below the lower band and RSI(14) < 25. Hold for 5 bars."},
    {"TSLA: if the MACD histogram turns positive, it tends to keep rising. Once that happens I buy; I sell after 10 days.",
     "TSLA: buy when the MACD histogram crosses above 0. Sell after 10 days."},
    // Conditions in the clauses before the role of their sentence all hold.
    {"LOW weekly: when the close is above the 30 week ema, I wait for dips where RSI(14) falls under 40, and I buy "
     "there. I sell when RSI(14) climbs above 70.",
     "LOW weekly: buy when the close is above the 30 week EMA and RSI(14) crosses below 40. Sell when RSI(14) crosses "
     "above 70."},
    {"LOW: if RSI(2) is under 10, the close is above the 200 SMA, I buy. Sell after 5 days.",
     "LOW: buy when RSI(2) < 10 and the close is above the 200 SMA. Sell after 5 days."},
    // Two conditions waited for, each with its own "for"; "when both are true" before the verb.
    {"PFE: I wait for the close to be above the 100-day SMA and for RSI(2) to drop under 5, then I buy. Sell after 5 "
     "days.",
     "PFE: buy when the close is above the 100-day SMA and RSI(2) crosses below 5. Sell after 5 days."},
    {"MRK: wait for the close to be under the lower band, and for RSI(3) to be below 15. When both are true, buy. Sell "
     "when RSI(3) > 60.",
     "MRK: buy when the close is below the lower band and RSI(3) < 15. Sell when RSI(3) > 60."},
    // A state at the bar of an event: "if A when B", both holding.
    {"ADBE: if RSI(14) is still above 50 when the close crosses above the 20 EMA, I buy. Sell after 10 days.",
     "ADBE: buy when RSI(14) > 50 and the close crosses above the 20 EMA. Sell after 10 days."},
    // A move measured by the condition after "far enough that".
    {"NKE: when it rallies far enough that RSI(14) is above 75, I short. Cover after 5 days.",
     "NKE: short when RSI(14) > 75. Cover after 5 days."},
    {"NKE: when it pulls back far enough that the close is under the 50 EMA, I buy. Sell after 5 days.",
     "NKE: buy when the close is below the 50 EMA. Sell after 5 days."},
    // Two rules of chat, the second opening with "out" after the first's value.
    {"eem daily long above 100sma out below 100sma", "EEM: buy when close > 100 sma, sell when close < 100 sma."},
    {"eem daily short below 50 ema out above 50 ema", "EEM: short when close < 50 ema, cover when close > 50 ema."},
    // The entry's verb said again with the size, not with a condition.
    {"I want to buy Ford when RSI(2) < 10 and sell when RSI(2) > 60. I only want to buy 200 shares each time.",
     "F: buy when RSI(2) < 10, sell when RSI(2) > 60. 200 shares."},
    // The entry's condition after a comma, before an exit said by its time exit.
    {"I'd like to test buying Ford, ticker F, when RSI(2) goes under 10, and selling it 5 trading days later.",
     "F: buy when RSI(2) crosses below 10. Sell after 5 days."},
    // The verb opening the sentence is no word of the company's name before its ticker.
    {"Shorting Target (TGT) when RSI(14) > 70. Cover when RSI(14) < 50.",
     "TGT: short when RSI(14) > 70. Cover when RSI(14) < 50."},
};
INSTANTIATE_TEST_SUITE_P(RulesSaidAround, ReadsLikeThePlainWords, testing::ValuesIn(rules_said_around));

const char* const rules_said_around_unclear[] = {
    // The label and the verb disagree.
    "XOP: Entry: sell when RSI(14) > 70. Exit: cover after 5 days.",
    // Named as the entry with no condition before it.
    "NVDA: That's the whole entry. Sell after 15 bars.",
    // The move one way, the condition measuring it the other.
    "NKE: when it drops far enough that RSI(14) is above 75, I buy. Sell after 5 days.",
    // A state at the time of something the backtest cannot see.
    "ADBE: if RSI(14) is above 50 when the market opens, I buy. Sell after 10 days.",
    // "Both" with one condition before it, or with no verb after it.
    "MRK: RSI(3) < 15. When both are true, I buy. Sell after 5 days.",
    "MRK: RSI(3) < 15, the close is above the 200 SMA. When both are true. Sell after 5 days.",
    // A condition in a sentence of its own beside the rule of the next one.
    "LOW: the close is above the 200 SMA. If RSI(2) is under 10, I buy. Sell after 5 days.",
    // "When that happens" with no condition before it that no role took.
    "TSLA: buy when RSI(14) < 30. Sell when that happens.",
    "TSLA: I short when that happens. Cover after 3 days.",
    // A signal beside another entry: which is the entry?
    "XLF: The signal is the death cross. Buy when RSI(14) < 30. Sell after 10 bars.",
    // The idea is not the rule written.
    ("I think Intel breaks down when the close drops under the 50-day SMA. So short INTC when RSI(14) > 70; cover after "
     "10 bars."),
    // The rule not taken is the rule written, or cannot be read.
    "AAPL: buy the golden cross. Sell on the death cross instead of waiting for the death cross.",
    "AAPL: buy the golden cross. Sell when RSI(14) > 75 instead of waiting for the market to turn.",
};
INSTANTIATE_TEST_SUITE_P(RulesSaidAroundUnclear, RefusedWording, testing::ValuesIn(rules_said_around_unclear));

const Wording corrections_and_wicks[] = {
    // A correction of the last condition, said of the same value, replaces that condition only.
    {"Short UBER when RSI(14) is above 75 and the close is below the 20 EMA... sorry, when the close crosses below the "
     "20 EMA. Cover after 4 days.",
     "Short UBER when RSI(14) > 75 and the close crosses below the 20 EMA. Cover after 4 days."},
    {"Buy KO when the close is above the 50 SMA and RSI(2) < 10, no wait, when RSI(2) < 5. Sell after 5 days.",
     "Buy KO when the close is above the 50 SMA and RSI(2) < 5. Sell after 5 days."},
    // A correction of the whole condition, with as many conditions, replaces it.
    {"Buy KO when the close is above the 50 SMA and RSI(2) < 10, sorry, when the close is above the 100 SMA and RSI(2) "
     "< 5. Sell after 5 days.",
     "Buy KO when the close is above the 100 SMA and RSI(2) < 5. Sell after 5 days."},
    // An apology after an ellipsis is no correction.
    {"Short UBER when RSI(14) is above 75... sorry if this is a silly question. Cover after 4 days.",
     "Short UBER when RSI(14) > 75. Cover after 4 days."},
    // The low's wick through a line, the close staying on the other side: the low below the line at the close.
    {"PFE: buy when the low dips below the 100 EMA but the close stays above it. Hold for 10 days.",
     "PFE: buy when the low is below the 100 EMA and the close is above the 100 EMA. Hold for 10 days."},
    {"PFE: short when the high rises above the upper band but the close holds below it. Cover after 3 days.",
     "PFE: short when the high is above the upper band and the close is below the upper band. Cover after 3 days."},
    // A rule's verb after its condition, worded as a wish.
    {"BA: when the close falls below the 20-day low, I want to short it. Cover when the close gets back above the "
     "10-day EMA.",
     "BA: short when the close crosses below the 20-day low. Cover when the close crosses above the 10-day EMA."},
};
INSTANTIATE_TEST_SUITE_P(CorrectionsAndWicks, ReadsLikeThePlainWords, testing::ValuesIn(corrections_and_wicks));

const char* const corrections_and_wicks_unclear[] = {
    // One condition corrected among several, not the last one's value: which does it correct?
    ("Short UBER when RSI(14) is above 75 and the close is below the 20 EMA, sorry, when RSI(14) is above 80. Cover "
     "after 4 days."),
    // A close crossing back, or a value that is no price, after the low's cross: two events, or no wick.
    "PFE: buy when the low dips below the 100 EMA and the close crosses above it. Hold for 10 days.",
    "PFE: buy when the low dips below the 100 EMA but RSI(2) stays above it. Hold for 10 days.",
};
INSTANTIATE_TEST_SUITE_P(CorrectionsAndWicksUnclear, RefusedWording, testing::ValuesIn(corrections_and_wicks_unclear));

const Wording holding_while_it_lasts[] = {
    // In the trade while one state lasts: in when it holds, out when it no longer does.
    {"I hold Walmart (WMT) on daily bars while the 30-day SMA is above the 90-day SMA.",
     "WMT: buy when the 30-day SMA is above the 90-day SMA, sell when the 30-day SMA is below the 90-day SMA."},
    {"I hold QQQ as long as the close stays above the 150-day EMA, with a 6% stop.",
     "QQQ: buy when the close is above the 150-day EMA, sell when the close is below the 150-day EMA. Stop 6%."},
    // The way out said again, with "step aside" or "stand aside".
    {"I hold WMT while the 30-day SMA is above the 90-day SMA, and I step aside when the 30 is below the 90.",
     "WMT: buy when the 30-day SMA is above the 90-day SMA, sell when the 30-day SMA is below the 90-day SMA."},
    {"WMT: buy when RSI(2) < 10, stand aside when RSI(2) > 70.", "WMT: buy when RSI(2) < 10, sell when RSI(2) > 70."},
};
INSTANTIATE_TEST_SUITE_P(HoldingWhileItLasts, ReadsLikeThePlainWords, testing::ValuesIn(holding_while_it_lasts));

const char* const holding_while_it_lasts_unclear[] = {
    // A state of two conditions, or an event, has no one end.
    "I hold WMT while the close is above the 90-day SMA and RSI(14) > 50.",
    "I hold WMT while the close crosses above the 90-day SMA.",
    // Beside another way in, or another way out that would end the trade while the state lasts.
    "I buy WMT when RSI(2) < 10 and I hold it while the close is above the 10-day SMA.",
    "I hold WMT while the close is above the 90-day SMA, and I sell when RSI(14) > 80.",
};
INSTANTIATE_TEST_SUITE_P(HoldingWhileItLastsUnclear, RefusedWording, testing::ValuesIn(holding_while_it_lasts_unclear));

}  // namespace rule_structure_wording
