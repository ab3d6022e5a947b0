// Talk about the writer around the rules: apologies, who they are, what they read or heard, what they
// want to find out. It is skipped when it cannot change the strategy, and the same words with a
// condition, a number or a rule in them are read or refused.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"
#include "wording_tables.hpp"

namespace talk_wording {

namespace json = boost::json;
using wording_tables::ReadsLikeThePlainWords;
using wording_tables::RefusedWording;
using Talk = wording_tables::Wording;

#define PLAIN_RULE "Buy KO when RSI(14) < 30, sell when RSI(14) > 70."

const Talk apologies[] = {
    {"Sorry for the long message. " PLAIN_RULE, PLAIN_RULE},
    {"Hey all, sorry for the rambling post. " PLAIN_RULE, PLAIN_RULE},
    {"Long post, sorry. " PLAIN_RULE, PLAIN_RULE},
    {"A bit of a long one, apologies. " PLAIN_RULE, PLAIN_RULE},
    {"Sory if this is a basic question. " PLAIN_RULE, PLAIN_RULE},
    {"Sorry if this is a dumb qestion. " PLAIN_RULE, PLAIN_RULE},
    {PLAIN_RULE " Sorry in advance.", PLAIN_RULE},
    {PLAIN_RULE " Sorry if this is a silly question!", PLAIN_RULE},
    {"Okay, long one incoming, bear with me. " PLAIN_RULE, PLAIN_RULE},
    {"Not sure if this is the right forum, but here goes. " PLAIN_RULE, PLAIN_RULE},
    {"Sorry if this is the wrong thread. " PLAIN_RULE, PLAIN_RULE},
};
INSTANTIATE_TEST_SUITE_P(Apologies, ReadsLikeThePlainWords, testing::ValuesIn(apologies));

const char* const apologies_with_more[] = {
    // The apology is the whole clause; what follows it is read, and here it is a time of day.
    "Sorry for the long post, I only trade in the morning. " PLAIN_RULE,
    "Not sure if this is the right forum, but I only trade in the morning. " PLAIN_RULE,
    // Not an apology: "long" opens the rule.
    "Long post when RSI(14) < 30. KO: sell when RSI(14) > 70.",
};
INSTANTIATE_TEST_SUITE_P(Apologies, RefusedWording, testing::ValuesIn(apologies_with_more));

#define SHORT_RULE "Short NFLX when RSI(14) > 75, cover when RSI(14) < 50."

const Talk about_the_writer[] = {
    // Who the writer is and what they do, with no trading verb of their own.
    {"I'm a teacher and I only check prices on Sundays. " PLAIN_RULE, PLAIN_RULE},
    {"I'm retired and mostly own index funds. " PLAIN_RULE, PLAIN_RULE},
    {"Hi, I'm a long-term investor in Coca-Cola. " PLAIN_RULE, PLAIN_RULE},
    {"I'm new to trading and trying to learn how averages work. " PLAIN_RULE, PLAIN_RULE},
    // What they read, heard or think, and what they want to find out.
    {"I read that moving averages work better than fixed levels. " PLAIN_RULE, PLAIN_RULE},
    {"My uncle told me that buying quality after big selloffs works. " PLAIN_RULE, PLAIN_RULE},
    {PLAIN_RULE " At least that's what I've seen over the years.", PLAIN_RULE},
    {"My thinking is that when it gets too stretched it snaps back. " PLAIN_RULE, PLAIN_RULE},
    {"I wanted to see if the RSI works for long term investing. " PLAIN_RULE, PLAIN_RULE},
    {PLAIN_RULE " I'm curious whether this beats buy and hold.", PLAIN_RULE},
    {PLAIN_RULE " I'd love to compare it with the golden cross later.", PLAIN_RULE},
    // A gloss on the rule before, and stops talked about beside a stop the strategy has.
    {"Buy KO when RSI(14) < 30, which to me means panic, and sell when RSI(14) > 70.", PLAIN_RULE},
    {"I read that ATR stops adapt better. Buy KO when RSI(14) < 30, sell when RSI(14) > 70. Stop at 2x ATR.",
     "Buy KO when RSI(14) < 30, sell when RSI(14) > 70. Stop at 2x ATR."},
    // A pattern believed in, which the rules name.
    {"My brother says the golden cross is reliable. IWM: buy on the golden cross, sell on the death cross.",
     "IWM: buy on the golden cross, sell on the death cross."},
    // Not wanting to hold forever, beside the time exit that sees to it.
    {"Buy KO when RSI(14) < 30, sell when RSI(14) > 70. I don't want to hold forever, so sell after 10 days.",
     "Buy KO when RSI(14) < 30, sell when RSI(14) > 70. Sell after 10 days."},
    // The short side named in talk, which the rules take.
    {"I know shorts can run away from you. " SHORT_RULE, SHORT_RULE},
    {"This one is for the Netflix short I mentioned. " SHORT_RULE, SHORT_RULE},
    {"Hey, I want to short something for once. " SHORT_RULE, SHORT_RULE},
    {"I know the holding times will be short. " PLAIN_RULE, PLAIN_RULE},
    // Numbers of the writer's life: an age, children, a year, a time spent at it.
    {"I'm 31 and pretty new to this. " PLAIN_RULE, PLAIN_RULE},
    {"I'm 67 years old, retired. " PLAIN_RULE, PLAIN_RULE},
    {"I'm a mom of 3 so I don't have much time. " PLAIN_RULE, PLAIN_RULE},
    {"I've been at it for about 9 months. " PLAIN_RULE, PLAIN_RULE},
    {"I know 2022 was rough for everyone. " PLAIN_RULE, PLAIN_RULE},
};
INSTANTIATE_TEST_SUITE_P(AboutTheWriter, ReadsLikeThePlainWords, testing::ValuesIn(about_the_writer));

const char* const talk_that_says_more[] = {
    // A restriction of the trading, a condition or a number in the talk: read, and refused here.
    "I'm a nurse and I only trade in bull markets. " PLAIN_RULE,
    "I'm a nurse and I only check the chart when the MACD is above zero. " PLAIN_RULE,
    "My thinking is that when the MACD turns up it keeps going. " PLAIN_RULE,
    "A friend told me that buying after a 10% drop works. " PLAIN_RULE,
    // A number that a rule could hold: a holding time, a level, a share.
    "I hold for 3 months. " PLAIN_RULE,
    "I'm 5% below my entry, as a rule. " PLAIN_RULE,
    "I'm a mom of 3 kids and I buy at 30. " PLAIN_RULE,
    // A side the rules do not take.
    "I know shorts can run away from you. " PLAIN_RULE,
    "Hey, I want to short something for once. " PLAIN_RULE,
    // Stops talked about with no stop in the strategy, holding forever with no time exit.
    "I read that ATR stops adapt better. " PLAIN_RULE,
    PLAIN_RULE " I don't want to hold forever.",
    // A named cross the rules do not use, said as what the writer believes.
    "I read that the golden cross works. " PLAIN_RULE,
};
INSTANTIATE_TEST_SUITE_P(AboutTheWriter, RefusedWording, testing::ValuesIn(talk_that_says_more));

const Talk glosses_and_purposes[] = {
    // A hedged aside in parentheses and a gloss between commas, with nothing to trade on.
    {"Buy KO when RSI(14) < 30 (oversold, I guess), sell when RSI(14) > 70.", PLAIN_RULE},
    {"Buy KO when RSI(14) < 30 (stretched, I believe), sell when RSI(14) > 70.", PLAIN_RULE},
    {"KO: if RSI(14) < 30, meaning sellers are exhausted, and the close is above the 50-day SMA, buy. Sell when RSI(14) > 70.",
     "KO: if RSI(14) < 30 and the close is above the 50-day SMA, buy. Sell when RSI(14) > 70."},
    // What the rules are for, said after them.
    {"Buy KO when RSI(14) < 30, sell when RSI(14) > 70, so I'm not buying when it's overheated.", PLAIN_RULE},
    {"Buy KO when the close is above the 200-day SMA and RSI(3) < 15. Sell when RSI(3) > 70. So we're buying dips in an "
     "uptrend.",
     "Buy KO when the close is above the 200-day SMA and RSI(3) < 15. Sell when RSI(3) > 70."},
    // A word on the stop the strategy has, and what the message is about.
    {PLAIN_RULE " Stop 0.5%. I know, the stop is tight.", PLAIN_RULE " Stop 0.5%."},
    {"This is an old futures idea I'm porting over. " PLAIN_RULE, PLAIN_RULE},
    {PLAIN_RULE " Stop 3%. I'd rather not hold it forever if it runs against me.", PLAIN_RULE " Stop 3%."},
    // A routine of the writer's day, not a time of day of the strategy.
    {"Retired teacher here, I look at charts after my morning coffee. " PLAIN_RULE, PLAIN_RULE},
};
INSTANTIATE_TEST_SUITE_P(GlossesAndPurposes, ReadsLikeThePlainWords, testing::ValuesIn(glosses_and_purposes));

const char* const glosses_that_say_more[] = {
    // A gloss that compares, or names a market, is read, and refused here.
    "KO: if RSI(14) < 30, meaning the close is below the 50-day SMA, buy. Sell when RSI(14) > 70.",
    "Buy KO when RSI(14) < 30 (oversold, as I understand it, only in a bull market), sell when RSI(14) > 70.",
    // An uptrend said to sum up rules that do not spell it out, or the side the rules do not take.
    PLAIN_RULE " So we're buying dips in an uptrend.",
    "Buy KO when the close is above the 200-day SMA and RSI(3) < 15. Sell when RSI(3) > 70. So we're shorting rallies in an "
    "uptrend.",
    // A purpose that compares, a reason not to hold with nothing that sees to it.
    "Buy KO when RSI(14) < 30, sell when RSI(14) > 70, so I'm not buying when the close is below the 200-day SMA.",
    PLAIN_RULE " I'd rather not hold it forever if it runs against me.",
    // The writer's morning session is a time of day.
    "I trade in my morning session. " PLAIN_RULE,
};
INSTANTIATE_TEST_SUITE_P(GlossesAndPurposes, RefusedWording, testing::ValuesIn(glosses_that_say_more));

#define GAP_FADE "NVDA: short when the open > yesterday's close and the close < the open"

#define BAND_RULE "Buy HD when the close is below the lower Bollinger band (20, 2), sell when the close is above the middle band."

const Talk values_and_wishes[] = {
    // A value the writer watches, trades around or sees the price turn at, which the rules name again.
    {"As a swing trader I mostly follow the price relative to the 50-day SMA on KO. Buy KO when the close crosses above "
     "the 50-day SMA, sell when it crosses below.",
     "Buy KO when the close crosses above the 50-day SMA, sell when it crosses below."},
    {"I've been trading Home Depot off its Bollinger bands (20, 2). " BAND_RULE, BAND_RULE},
    {"I have been following it for years, and the thing I noticed is that it rebounds from the lower Bollinger band. " BAND_RULE,
     BAND_RULE},
    // Settings the writer likes, used by the rules, and praise of a value with the markets it is praised on.
    {"I've been tinkering with MACD parameters and I prefer 5/35/5 better than the defaults. Buy QQQ when the MACD line "
     "crosses above the signal line, sell when it crosses below.",
     "Buy QQQ when the MACD (5, 35, 5) line crosses above the signal line, sell when it crosses below."},
    {"My cousin says the 3-period RSI works really well on index funds. Buy QQQ when RSI(3) < 10, sell when RSI(3) > 80.",
     "Buy QQQ when RSI(3) < 10, sell when RSI(3) > 80."},
    // A wish that carries the rules, and the length of a value said between commas.
    {"I want to know how Walmart would have done if we had bought WMT every time the RSI, 10 days, dropped under 25 and "
     "had sold it when it rose over 65.",
     "Buy WMT when RSI(10) drops under 25 and sell when RSI(10) rises over 65."},
    {"Could you show me what buying IWM on a golden cross and selling on a death cross would have done?",
     "Buy IWM on a golden cross and sell on a death cross."},
    {"I keep hearing about the 'death cross' on the business channels. Short IWM on a death cross, cover on a golden cross.",
     "Short IWM on a death cross, cover on a golden cross."},
};
INSTANTIATE_TEST_SUITE_P(ValuesAndWishes, ReadsLikeThePlainWords, testing::ValuesIn(values_and_wishes));

const char* const values_and_wishes_that_say_more[] = {
    // A value watched or traded around that no rule names, or with other settings than the rules'.
    "As a swing trader I mostly follow the price relative to the 20-day SMA on KO. Buy KO when the close crosses above the "
    "50-day SMA, sell when it crosses below.",
    "I've been trading Home Depot off its Bollinger bands (20, 3). " BAND_RULE,
    "I have been following it for years, and the thing I noticed is that it rebounds from the lower Bollinger band when "
    "RSI(14) is under 30. " BAND_RULE,
    "I've been trading Home Depot off its Bollinger bands (20, 2). Buy HD when RSI(14) < 30, sell when RSI(14) > 70.",
    // Settings or a value praised that the rules do not use; a market praised is no symbol.
    "I've been tinkering with MACD parameters and I prefer 5/35/5. Buy QQQ when RSI(14) < 30, sell when RSI(14) > 70.",
    "My cousin says the 2-period RSI works really well on index funds. Buy QQQ when RSI(3) < 10, sell when RSI(3) > 80.",
    "My cousin says the 3-period RSI is great for the S&P. Buy when RSI(3) < 10, sell when RSI(3) > 80.",
    // A wish over a span other than the year every backtest runs over, a wish with no way out.
    "I want to know how Walmart would have done over the last 5 years if I had bought WMT when RSI(10) < 25 and sold it "
    "when RSI(10) > 65.",
    "I want to know how Walmart would have done if I had bought WMT when RSI(10) < 25.",
    // A named cross heard about that no rule uses.
    "I keep hearing about the death cross on the business channels. Buy IWM when RSI(14) < 30, sell when RSI(14) > 70.",
};
INSTANTIATE_TEST_SUITE_P(ValuesAndWishes, RefusedWording, testing::ValuesIn(values_and_wishes_that_say_more));

const Talk words_the_engine_lacks_said_as_talk[] = {
    // A word for something the engine lacks, in talk that plainly is not the strategy: an idea taken back,
    // a word from another market taken back, what the writer holds, the stop and target called a ratio.
    {"I wanted to try MACD divergence... nah, scratch that, let's keep it simple. " PLAIN_RULE, PLAIN_RULE},
    {"Old forex habit: the pair is, well, not really a pair, it is just the stock KO. Buy when RSI(14) < 30, sell when "
     "RSI(14) > 70.",
     PLAIN_RULE},
    {"I'm a pensioner who mostly owns dividend stocks. " PLAIN_RULE, PLAIN_RULE},
    {PLAIN_RULE " Target 2x ATR, stop 1x ATR. I like this ratio.", PLAIN_RULE " Target 2x ATR, stop 1x ATR."},
    // A setting or a rule added to the strategy.
    {PLAIN_RULE " The original system has no stop loss, but let's add one at 6%.", PLAIN_RULE " Stop loss 6%."},
    {PLAIN_RULE " Add a time stop of 12 days.", PLAIN_RULE " Sell after 12 days."},
    {PLAIN_RULE " Commission is $1 per trade, please add that in.", PLAIN_RULE " Commission is $1 per trade."},
    {PLAIN_RULE " Let me know if you'd add anything.", PLAIN_RULE},
    // A post before this one.
    {"It's me again (posted about the death cross thing last month). " PLAIN_RULE, PLAIN_RULE},
};
INSTANTIATE_TEST_SUITE_P(WordsTheEngineLacksSaidAsTalk, ReadsLikeThePlainWords,
                         testing::ValuesIn(words_the_engine_lacks_said_as_talk));

const char* const words_the_engine_lacks_in_the_strategy[] = {
    // The idea kept, the pair kept, a ratio with no stop and target to name, more of the position added.
    "I want to try MACD divergence. " PLAIN_RULE,
    "The pair is KO and PEP. " PLAIN_RULE,
    PLAIN_RULE " I like this ratio.",
    PLAIN_RULE " Add 50 more shares when RSI(14) < 20.",
    PLAIN_RULE " Add to the position on a dip, stop 3%.",
    "I'm a pensioner who mostly owns dividend stocks and I only buy after the dividend. " PLAIN_RULE,
};
INSTANTIATE_TEST_SUITE_P(WordsTheEngineLacksSaidAsTalk, RefusedWording,
                         testing::ValuesIn(words_the_engine_lacks_in_the_strategy));

const Talk the_writers_life[] = {
    // Age, family and past, whose numbers count no bars.
    {"I'm 31, an engineer, 45 years old at heart. " PLAIN_RULE, PLAIN_RULE},
    {"Mom of 3 here, ex-Big Four. " PLAIN_RULE, PLAIN_RULE},
    {"I've been swing trading for 4 years and I'm still learning. " PLAIN_RULE, PLAIN_RULE},
    // A cross someone keeps talking about, spelled out by the rules.
    {"My father-in-law keeps raving about the death cross and how it avoids the big selloffs. Short IWM when the 50 day "
     "SMA crosses below the 200 day SMA, cover when it crosses back above.",
     "Short IWM when the 50 day SMA crosses below the 200 day SMA, cover when it crosses back above."},
    // Rules someone gave, taken up by the writer; a stop given with its reason.
    {"A coworker said to buy KO when RSI(14) < 30 and sell when RSI(14) > 70. I'd like to test it.", PLAIN_RULE},
    {PLAIN_RULE " I don't want to lose more than 3% per trade, so a stop at 3%.", PLAIN_RULE " Stop at 3%."},
};
INSTANTIATE_TEST_SUITE_P(TheWritersLife, ReadsLikeThePlainWords, testing::ValuesIn(the_writers_life));

const char* const the_writers_life_that_says_more[] = {
    // A span of the backtest, not of the writer's past.
    "I want to see the last 4 years. " PLAIN_RULE,
    // A cross talked about that the rules do not spell out.
    "My father-in-law keeps raving about the golden cross. Short IWM when the 50 day SMA crosses below the 200 day SMA, "
    "cover when it crosses back above.",
    // A reason for a stop that is not the stop given.
    PLAIN_RULE " I don't want to lose more than 3% per trade, so a stop at 5%.",
};
INSTANTIATE_TEST_SUITE_P(TheWritersLife, RefusedWording, testing::ValuesIn(the_writers_life_that_says_more));

const Talk labels[] = {
    // The state or style of the rule just written, named in parentheses or glossed with "like when".
    {"Buy KO when RSI(14) falls under 25 (deeply oversold zone), sell when RSI(14) > 70.",
     "Buy KO when RSI(14) falls under 25, sell when RSI(14) > 70."},
    {"Buy KO when RSI(14) < 30 (i.e. a mean-reversion play), sell when RSI(14) > 70.", PLAIN_RULE},
    {"Buy KO when RSI(14) < 30 (contrarian), sell when RSI(14) > 70 (that's overbought).", PLAIN_RULE},
    {"Short TSLA when the close is above the upper Bollinger band (20, 2), i.e. when it's really stretched. Cover when the "
     "close is below the middle band.",
     "Short TSLA when the close is above the upper Bollinger band (20, 2). Cover when the close is below the middle band."},
    {"Buy KO when RSI(14) < 20, like when things are washed out. Sell when RSI(14) > 70.",
     "Buy KO when RSI(14) < 20. Sell when RSI(14) > 70."},
    // A gap that fails, spelled out by the open against the bar before and the close back through the open.
    {GAP_FADE " (gap fade). Cover after 3 bars.", GAP_FADE ". Cover after 3 bars."},
    {"NVDA: buy when the open < the prior close and the close > the open (failed gap down). Sell after 3 bars.",
     "NVDA: buy when the open < the prior close and the close > the open. Sell after 3 bars."},
    // A strong or weak bar after a rise or a fall, a trend said by the price against an average, why a way out is taken.
    {"KO: buy when the close is above yesterday's high (a strong close). Sell after 4 bars.",
     "KO: buy when the close is above yesterday's high. Sell after 4 bars."},
    {"Buy KO when RSI(14) < 30 and the close is above the 200-day SMA (uptrend). Sell when RSI(14) > 70.",
     "Buy KO when RSI(14) < 30 and the close is above the 200-day SMA. Sell when RSI(14) > 70."},
    {"Buy KO when RSI(14) < 30. Sell when RSI(14) > 70 (bank it) or when RSI(14) < 20 (thesis broken).",
     "Buy KO when RSI(14) < 30. Sell when RSI(14) > 70 or when RSI(14) < 20."},
    {"Buy KO when the close is above the 50-day SMA and RSI(14) < 60 (no chasing). Sell when RSI(14) > 70.",
     "Buy KO when the close is above the 50-day SMA and RSI(14) < 60. Sell when RSI(14) > 70."},
    {"Buy KO when the close is above the 100-day SMA and RSI(14) < 45 (a dip in an uptrend, basically). Sell when RSI(14) > 70.",
     "Buy KO when the close is above the 100-day SMA and RSI(14) < 45. Sell when RSI(14) > 70."},
    {"KO: short when high > prior day high and close < prior day low (outside day down). Cover after 2 bars.",
     "KO: short when high > prior day high and close < prior day low. Cover after 2 bars."},
};
INSTANTIATE_TEST_SUITE_P(Labels, ReadsLikeThePlainWords, testing::ValuesIn(labels));

const char* const labels_that_say_more[] = {
    // A state the rule does not reach.
    "Buy KO when RSI(14) rises above 70 (oversold territory), sell when RSI(14) < 50.",
    "Buy KO when RSI(14) < 30 (overbought zone), sell when RSI(14) > 70.",
    "Buy KO when RSI(14) > 60 (that's washed out). Sell when RSI(14) < 40.",
    // More than a label.
    "Buy KO when RSI(14) < 30 (mean reversion, only in bull markets), sell when RSI(14) > 70.",
    "Buy KO when RSI(14) < 30 (mean reversion for 5 days), sell when RSI(14) > 70.",
    // A gap named without the conditions that make it one, or against them.
    "NVDA: short when the close < the open (failed gap). Cover after 3 bars.",
    "NVDA: short when the open > yesterday's close and the close > the open (failed gap). Cover after 3 bars.",
    GAP_FADE " (failed gap down). Cover after 3 bars.",
    "NVDA: short on a failed gap. Cover after 3 bars.",
    // A weak bar after a rise, an uptrend with no average, a reason for a way out said of an entry.
    "KO: buy when the close is above yesterday's high (a weak close). Sell after 4 bars.",
    "Buy KO when RSI(14) > 50 (uptrend). Sell when RSI(14) < 40.",
    "Buy KO when RSI(14) < 30 (take the win). Sell when RSI(14) > 70.",
    "Buy KO when RSI(14) > 60 (don't chase). Sell when RSI(14) < 40.",
    "Buy KO when RSI(14) < 45 (a dip in an uptrend). Sell when RSI(14) > 70.",
    "KO: short when high > prior day high and close < prior day low (outside day up). Cover after 2 bars.",
    "KO: buy when close > prior day high (outside bar up). Sell after 2 bars.",
    // A state named against the way of the rule before it, in parentheses or after "like when".
    "KO: buy when RSI(14) > 60, like when it's washed out. Sell when RSI(14) < 40.",
    "KO: buy when RSI(14) < 30 like when it's overbought. Sell when RSI(14) > 70.",
};
INSTANTIATE_TEST_SUITE_P(Labels, RefusedWording, testing::ValuesIn(labels_that_say_more));

const Talk reasons_and_headers[] = {
    // A reason that names no line or value and compares nothing, whatever it says the price does.
    {"Buy KO when RSI(14) < 30, because it usually snaps back once it gets washed out. Sell when RSI(14) > 70.", PLAIN_RULE},
    {"Buy KO when RSI(14) < 30, sell when RSI(14) > 70, since beaten-down names can keep falling for a while.", PLAIN_RULE},
    // A kind of market given as the reason, spelled out by the rules.
    {"Buy KO when RSI(3) < 15 and the close is above the 200-day SMA, because I only want to buy dips in an uptrend. "
     "Sell when RSI(3) > 70.",
     "Buy KO when RSI(3) < 15 and the close is above the 200-day SMA. Sell when RSI(3) > 70."},
    // What the message is.
    {"Here's a plan for Coca-Cola I wrote down a while back. " PLAIN_RULE, PLAIN_RULE},
    {"Notebook entry from last month. " PLAIN_RULE, PLAIN_RULE},
};
INSTANTIATE_TEST_SUITE_P(ReasonsAndHeaders, ReadsLikeThePlainWords, testing::ValuesIn(reasons_and_headers));

const char* const reasons_that_say_more[] = {
    // A reason that names a line, a kind of market the rules do not spell out, a rule of its own.
    "Buy KO when RSI(14) < 30, because it usually snaps back once it gets below the lower band. Sell when RSI(14) > 70.",
    "Buy KO when RSI(3) < 15, because I only want to buy dips in an uptrend. Sell when RSI(3) > 70.",
    "Buy KO when RSI(14) < 30, because I sell when it gets stretched.",
    // A header with a condition in it.
    ("Here's a plan for Coca-Cola when the market is calm. " PLAIN_RULE),
};
INSTANTIATE_TEST_SUITE_P(ReasonsAndHeaders, RefusedWording, testing::ValuesIn(reasons_that_say_more));

}  // namespace talk_wording
