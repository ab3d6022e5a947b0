// Indicator settings said apart from the rules, a gap defined by its condition and a
// greeting: each written prompt is read as the plain one beside it, and the words
// near them that say something else stay refused.
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"

namespace json = boost::json;

namespace {

struct SaidApart {
  const char* written;
  const char* plain;
};

class ReadsSettingsSaidApart : public testing::TestWithParam<SaidApart> {};

TEST_P(ReadsSettingsSaidApart, AsThePlainStrategy) {
  EXPECT_EQ(vantrel::parse_strategy(json::value(GetParam().written)), vantrel::parse_strategy(json::value(GetParam().plain)));
}

const SaidApart said_apart[] = {
    // MACD lengths named as settings, after the rules or before them.
    {"AMD: macd crosses signal up -> buy, down -> sell. standard settings 8/17/9.",
     "AMD: macd(8,17,9) crosses signal up -> buy, down -> sell."},
    {"AMD: buy when the MACD line crosses above the signal line, sell when it crosses below. Params: 5, 35, 5.",
     "AMD: buy when the MACD(5,35,5) line crosses above the signal line, sell when it crosses below."},
    {"AMD, settings 5/35/5: buy when the MACD histogram turns positive, sell when it turns negative.",
     "AMD: buy when the MACD(5,35,5) histogram turns positive, sell when it turns negative."},
    // One mention with settings gives them to every mention without, before it too: one strategy's MACD is one MACD.
    {"COST: buy when the MACD histogram crosses above zero, with MACD settings 8, 17, 9. Sell when it crosses below zero.",
     "COST: buy when the MACD(8,17,9) histogram crosses above zero. Sell when the MACD(8,17,9) histogram crosses below zero."},
    {"COST: buy when the close crosses below the lower band. Sell when the close crosses above the upper Bollinger band (20, 2.5).",
     "COST: buy when the close crosses below the lower band (20, 2.5). Sell when the close crosses above the upper band (20, 2.5)."},
    {"AMD: buy when the MACD line crosses above the signal line, sell when it crosses below. MACD with fast 8, slow 21, signal 5.",
     "AMD: buy when the MACD(8,21,5) line crosses above the signal line, sell when it crosses below."},
    {"AMD: macd crosses signal up -> buy, down -> sell. fast 5 / slow 35 / signal 5",
     "AMD: macd(5,35,5) crosses signal up -> buy, down -> sell."},
    // The indicator's name and its lengths as a phrase of their own after the rules, said to be fine too.
    {"AMD: macd crosses signal up -> buy, down -> sell. macd 8/17/9",
     "AMD: macd(8,17,9) crosses signal up -> buy, down -> sell."},
    {"AMD: buy when the MACD line crosses above the signal line, sell when it crosses below. The usual MACD settings "
     "(8, 17, 9) are fine.",
     "AMD: buy when the MACD(8,17,9) line crosses above the signal line, sell when it crosses below."},
    // Three lengths in parentheses as a sentence of their own, or called the usual ones beside a rule.
    {"AMD: buy when the MACD line crosses above the signal line, sell on the reverse cross. 3% stop. (5, 35, 5)",
     "AMD: buy when the MACD(5,35,5) line crosses above the signal line, sell on the reverse cross. 3% stop."},
    {"AMD: buy when the MACD line crosses above the signal line (default 8/17/9), sell when it crosses below.",
     "AMD: buy when the MACD(8,17,9) line crosses above the signal line, sell when it crosses below."},
    // The same lengths said twice are one setting.
    {"AMD: macd(8,17,9) crosses signal up -> buy, down -> sell. std settings 8/17/9.",
     "AMD: macd(8,17,9) crosses signal up -> buy, down -> sell."},
    // The bands' length and width in a sentence of their own, either first.
    {"Test XLF with Bollinger Bands. I use 30 periods and 2.5 standard deviations. Buy when the close crosses below the "
     "lower band, sell when it crosses above the middle band.",
     "XLF: buy when the close crosses below the lower band (30, 2.5), sell when it crosses above the middle band (30, 2.5)."},
    {"XLF: buy when close < lower band, sell when close > middle band. 2 std devs, 10 periods.",
     "XLF: buy when close < lower band (10, 2), sell when close > middle band (10, 2)."},
    {"XLF: buy when close < lower band, sell when close > middle band. Bollinger 30/2.5.",
     "XLF: buy when close < lower band (30, 2.5), sell when close > middle band (30, 2.5)."},
    {"XLF: buy when close < lower band, sell when close > middle band. BB settings: 30, 2.5",
     "XLF: buy when close < lower band (30, 2.5), sell when close > middle band (30, 2.5)."},
    {"XLF: buy when close < lower bollinger bands 30 2.5, sell when close > middle band",
     "XLF: buy when close < lower band (30, 2.5), sell when close > middle band (30, 2.5)."},
    // The bands with their settings as the header of the rules.
    {"nvda 1h bb(20, 2.5): close < lower -> buy, close > middle -> sell",
     "NVDA 1h: close < lower bb(20, 2.5) -> buy, close > middle bb(20, 2.5) -> sell"},
    {"IWM bb(10, 1.5): short when the close crosses above upper, cover when it crosses below the middle.",
     "IWM: short when the close crosses above the upper bb(10, 1.5), cover when it crosses below the middle bb(10, 1.5)."},
    // The RSI's length said apart, before or after the rules.
    {"SPY: buy when RSI < 30, sell when RSI > 70. RSI length 10.", "SPY: buy when RSI(10) < 30, sell when RSI(10) > 70."},
    {"SPY: buy when RSI < 30, sell when RSI > 70. Use a 10-period RSI.", "SPY: buy when RSI(10) < 30, sell when RSI(10) > 70."},
    {"SPY, rsi period: 10. buy when rsi < 30, sell when rsi > 70", "SPY: buy when RSI(10) < 30, sell when RSI(10) > 70."},
    {"SPY: buy when RSI(10) < 30, sell when RSI > 70. I use RSI 10.", "SPY: buy when RSI(10) < 30, sell when RSI(10) > 70."},
    // A gap defined by its condition is that condition.
    {"BA daily gap down (open < yesterday's low) -> buy, exit after 3 bars",
     "BA daily: open < yesterday's low -> buy, exit after 3 bars"},
    {"KO: buy on a gap up (open > prior close), sell after 1 bar.", "KO: buy when open > prior close, sell after 1 bar."},
    // The name, then its condition after a comma or colon; a low above the prior high named after it.
    {"KO daily: gap up, open > yesterday's close -> buy. sell after 1 bar.",
     "KO daily: open > yesterday's close -> buy. sell after 1 bar."},
    {"KO d long if gap down: open < yday low. hold 2 bars.", "KO daily: buy when open < yesterday's low. sell after 2 bars."},
    {"KO daily: buy when the low > yesterday's high (full gap), sell after 2 bars.",
     "KO daily: buy when the low > yesterday's high, sell after 2 bars."},
    // A greeting opening the message is no time of day.
    {"Morning. XLP: buy when RSI(2) < 10, sell when RSI(2) > 70.", "XLP: buy when RSI(2) < 10, sell when RSI(2) > 70."},
    {"Hey, evening all! XLP: buy when RSI(2) < 10, sell when RSI(2) > 70.",
     "XLP: buy when RSI(2) < 10, sell when RSI(2) > 70."},
};

INSTANTIATE_TEST_SUITE_P(Prompts, ReadsSettingsSaidApart, testing::ValuesIn(said_apart));

TEST(IndicatorSettingsWording, OtherSettingsOrOtherWordsAreRefused) {
  for (const char* prompt : {
           // Two different settings for one indicator: which rule uses which is not said.
           "AMD: macd(8,17,9) crosses signal up -> buy, down -> sell. std settings 12/26/9.",
           "AMD: macd crosses signal up -> buy, down -> sell. settings 12/26/9. params 5/35/5.",
           "AMD: macd(12,26,9) crosses signal up -> buy, down -> sell. fast 5, slow 35, signal 5.",
           "AMD: macd(12,26,9) crosses signal up -> buy, down -> sell. macd 5/35/5",
           "AMD: macd crosses signal up -> buy, down -> sell (default 12/26/9). (5/35/5)",
           // Three lengths in parentheses beside other words, or after another indicator, are not the MACD's.
           "AMD: buy when the MACD line crosses above the signal line, sell when it crosses below. (maybe 5/35/5)",
           "AMD: buy when macd crosses signal up and the close > the 50 ema (standard 10/20/50), sell when macd crosses signal down.",
           "XLF: buy when close < lower band(20, 2), sell when close > middle band. Bollinger 30/2.5.",
           // Three lengths said of other indicators are not the MACD's.
           "AMD: buy when macd crosses signal up and the close > the 50 ema, sell when macd crosses signal down. EMA settings 10/20/50.",
           "XLF: buy when close < lower band(20, 2), sell when close > middle band. I use 30 periods and 2.5 standard deviations.",
           "SPY: buy when RSI(2) < 10, sell when RSI > 70. RSI length 14.",
           "SPY: buy when RSI < 30, sell when RSI > 70. RSI length 10. RSI length 7.",
           // Settings of bands the rules never name are numbers nobody reads.
           "XLF: buy when RSI(14) < 30, sell when RSI(14) > 70. I use 20 periods and 2 standard deviations.",
           // A gap without its definition, or defined against its way.
           "BA daily gap down -> buy, exit after 3 bars",
           "BA daily gap up (open < yesterday's low) -> buy, exit after 3 bars",
           // A gap named against the way of its condition after a comma, or of the low with no prior bar.
           "BA daily gap down, open > yesterday's high -> buy, exit after 3 bars",
           "BA daily: buy when the low > the 20 sma (full gap), exit after 3 bars",
           // A time of day after a greeting is still one.
           "Morning. XLP: buy when RSI(2) < 10 in the morning, sell when RSI(2) > 70.",
       }) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

}  // namespace

namespace {

// Talk around the rules, cut down to what it says: a side, a value some rule uses, a pattern the rules
// name, or nothing.
const SaidApart talk[] = {
    // The name the writer gives the rule just written, when the rule is what the name says.
    {"Buy XOM when the 50-day SMA crosses above the 200-day SMA (that's the golden cross, I think?), sell when it "
     "crosses back below.",
     "Buy XOM when the 50-day SMA crosses above the 200-day SMA, sell when it crosses back below."},
    {"Short XOM when the 50-day SMA crosses under the 200-day SMA (death cross I believe). Cover after 10 bars.",
     "Short XOM when the 50-day SMA crosses under the 200-day SMA. Cover after 10 bars."},
    {"Buy XOM when the close crosses above the 55-day high as a breakout entry, sell after 10 bars.",
     "Buy XOM when the close crosses above the 55-day high, sell after 10 bars."},
    {"Buy XOM when the close crosses above the upper band (20, 2) (basically a breakout), sell after 10 bars.",
     "Buy XOM when the close crosses above the upper band (20, 2), sell after 10 bars."},
    {"XOM: buy when the low < the 10-day low (turtle soup, more or less), sell after 3 bars.",
     "XOM: buy when the low < the 10-day low, sell after 3 bars."},
    // A breakout named by its length is one of the N-day high the rules use.
    {"ok so for XOM im doing a 55 day breakout: close > 55d high buy, close < 20d low sell",
     "XOM: close > 55d high buy, close < 20d low sell"},
    // An apology, what the writer hopes to catch, and a belief about the average the rules use.
    {"Sorry for the noob question. Buy XOM when RSI(14) < 30, sell when RSI(14) > 70.",
     "Buy XOM when RSI(14) < 30, sell when RSI(14) > 70."},
    {"I'm trying to catch reversals in Exxon. Buy when RSI(14) < 30, sell when RSI(14) > 70.",
     "Buy XOM when RSI(14) < 30, sell when RSI(14) > 70."},
    {"I heard that the 100 day moving average is the key level. XOM: buy when the close crosses above the 100-day "
     "SMA, sell when it crosses below.",
     "XOM: buy when the close crosses above the 100-day SMA, sell when it crosses below."},
    {"XOM: buy when RSI(14) < 30, sell when RSI(14) > 70. I'd love to see how this did over the past year.",
     "XOM: buy when RSI(14) < 30, sell when RSI(14) > 70."},
    {"I'd like to see how shorting Netflix works out. Short NFLX when RSI(14) > 75, cover when RSI(14) < 50.",
     "Short NFLX when RSI(14) > 75, cover when RSI(14) < 50."},
    {"Shorting idea here. NFLX: short when RSI(14) > 75, cover when RSI(14) < 50.",
     "NFLX: short when RSI(14) > 75, cover when RSI(14) < 50."},
    {"I'm a day trader and mostly short stocks that are overbought. NFLX: short when RSI(14) > 75, cover when RSI(14) < 50.",
     "NFLX: short when RSI(14) > 75, cover when RSI(14) < 50."},
    {"I'm wondering whether a slow MACD (19, 39, 9) works for XLE. Buy when the MACD line crosses above the signal "
     "line, sell when it crosses below.",
     "XLE: buy when the MACD(19, 39, 9) line crosses above the signal line, sell when it crosses below."},
    {"I'd like a quick test of a 50-day SMA strategy on QQQ: buy when the close crosses above the 50-day SMA, sell "
     "when it crosses below.",
     "QQQ: buy when the close crosses above the 50-day SMA, sell when it crosses below."},
    {"So I was reading about the death cross and I want to test it on IWM. Short on the death cross, cover on the "
     "golden cross.",
     "IWM: short on the death cross, cover on the golden cross."},
    {"XOM weekly: buy when the close crosses above the 10-week SMA, which is about the 50-day, and sell when it "
     "crosses back below.",
     "XOM weekly: buy when the close crosses above the 10-week SMA, and sell when it crosses back below."},
    {"I run a mean-reversion short on XLY. Short when RSI(14) > 75, cover when RSI(14) < 50.",
     "XLY: short when RSI(14) > 75, cover when RSI(14) < 50."},
    {"spy 5m (yes i know it's a toy) rsi(3) < 10 buy, rsi(3) > 80 sell", "spy 5m: rsi(3) < 10 buy, rsi(3) > 80 sell"},
    // What the writer trades and for how long.
    {"I trade QQQ mostly on the daily chart. Buy when RSI(2) < 10, sell when RSI(2) > 80.",
     "QQQ daily: buy when RSI(2) < 10, sell when RSI(2) > 80."},
    {"I've been trading Costco for years and I buy when RSI(2) < 10, selling when RSI(2) > 80.",
     "COST: buy when RSI(2) < 10, sell when RSI(2) > 80."},
    {"iwm golden cross tbh, out on death cross lol", "IWM: golden cross in, death cross out"},
    {"IWM: golden cross in, death cross out. NFA, just curious. TIA!", "IWM: golden cross in, death cross out"},
    // A stop or target said to be how risk is handled.
    {"Buy XLK when RSI(14) < 30. For risk, use a 3% stop and a 9% target.", "Buy XLK when RSI(14) < 30. 3% stop, 9% target."},
    {"Buy XLK when RSI(14) < 30. Risk is managed with a stop at 2 times the ATR.", "Buy XLK when RSI(14) < 30. Stop at 2x ATR."},
    {"I own shares in Pfizer and want to see if timing helps. Buy PFE when RSI(14) < 30, sell when RSI(14) > 70.",
     "Buy PFE when RSI(14) < 30, sell when RSI(14) > 70."},
    {"Buy SPY when RSI(2) < 10, sell when RSI(2) > 80. Could you show me how it would have performed over the past year?",
     "Buy SPY when RSI(2) < 10, sell when RSI(2) > 80."},
    // A fund's full name beside its ticker; a stop and a target in ATRs said with "is".
    {"Buy the Technology Select Sector SPDR fund, XLK, when RSI(14) < 30, sell when RSI(14) > 70.",
     "Buy XLK when RSI(14) < 30, sell when RSI(14) > 70."},
    {"Buy XLK when RSI(14) < 30. Stop loss is 2.5 times ATR, target is 4 times ATR.",
     "Buy XLK when RSI(14) < 30. Stop 2.5x ATR, target 4x ATR."},
};

INSTANTIATE_TEST_SUITE_P(Talk, ReadsSettingsSaidApart, testing::ValuesIn(talk));

// Talk that says more than the rules: a side they do not take, a value no rule uses, a pattern no rule
// names, an exact restatement, an aside with a rule in it.
TEST(TalkWording, TalkSayingMoreThanTheRulesIsRefused) {
  for (const char* prompt : {
           "Shorting idea here. NFLX: buy when RSI(14) < 30, sell when RSI(14) > 70.",
           // A name that is not the rule before it adds a condition, or contradicts the rule.
           "Buy XOM when the 20-day SMA crosses above the 50-day SMA (the golden cross), sell after 10 bars.",
           "Buy XOM when the 50-day SMA crosses below the 200-day SMA (the golden cross), sell after 10 bars.",
           "Buy XOM when RSI(14) < 30 as a breakout signal, sell after 10 bars.",
           "Buy XOM when RSI(14) < 30 (a pullback, basically), sell after 10 bars.",
           "ok so for XOM im doing a 55 day breakout: close > 20d high buy, close < 20d low sell",
           "ok so for XOM im doing a 55 day breakout: rsi(2) < 10 buy, rsi(2) > 80 sell",
           // A belief about an average no rule uses.
           "I heard that the 100 day moving average is the key level. XOM: buy when RSI(14) < 30, sell when RSI(14) > 70.",
           "I'd like to see how shorting NFLX works out. NFLX: buy when RSI(14) < 30, sell when RSI(14) > 70.",
           "I'm wondering whether a slow MACD (19, 39, 9) works for XLE. Buy when RSI(14) < 30, sell when RSI(14) > 70.",
           "So I was reading about the golden cross. IWM: buy when RSI(14) < 30, sell when RSI(14) > 70.",
           "XOM weekly: buy when the close crosses above the 10-week SMA, which is the 50-day, and sell when it crosses back below.",
           "spy 5m (yes i know, only shorts) rsi(3) < 10 buy, rsi(3) > 80 sell",
           "I run a mean-reversion short on XLY. Buy when RSI(14) < 30, sell when RSI(14) > 50.",
           // Another span than the year every backtest runs over.
           "Buy SPY when RSI(2) < 10, sell when RSI(2) > 80. How would this have done over the last 5 years?",
           "Buy SPY when RSI(2) < 10, sell when RSI(2) > 80. Show me how it would have done since 2015.",
           // A condition whose working is wondered about stays a condition to place.
           "XLY. I want to see if RSI(14) < 30 works as a filter. Buy when the close > the 200-day SMA, sell after 5 bars.",
           // Risk said of the account is sizing by risk, whatever stop follows.
           "Buy XLK when RSI(14) < 30. For risk, I put 1% of the account on each trade with a 3% stop.",
       }) {
    SCOPED_TRACE(prompt);
    EXPECT_THROW(vantrel::parse_strategy(json::value(prompt)), vantrel::StrategyParseError);
  }
}

}  // namespace
