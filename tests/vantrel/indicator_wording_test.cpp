// Indicators, their lengths and the comparison words, in the ways traders write them:
// each wording is read as the plain rule beside it, and its near misses are refused.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"
#include "wording_tables.hpp"

namespace indicator_wording {

namespace json = boost::json;
using wording_tables::ReadsLikeThePlainWords;
using wording_tables::RefusedWording;
using wording_tables::Wording;

const Wording breakout_lengths_after[] = {
    // The count of bars after "highest high" or "lowest low", bare or in parentheses.
    {"SPY: buy when the close > highest high (50). Sell after 5 days.",
     "SPY: buy when the close > the 50-day high. Sell after 5 days."},
    {"qqq: long when close > highest high 20 or rsi(2) < 5, out after 3 bars",
     "QQQ: buy when the close > the 20-day high or RSI(2) < 5. Sell after 3 days."},
    {"iwm: short when close < lowest low 30 -> short. cover after 4 bars",
     "IWM: short when the close < the 30-day low. Cover after 4 days."},
    {"XLE: buy when the close crosses above the highest high of the previus 40 days. Sell after 10 days.",
     "XLE: buy when the close crosses above the 40-day high. Sell after 10 days."},
    // The value said again in parentheses, as the bars before the current one.
    {"XLE: buy when the close is above the 20-day high (the highest high of the 20 days before today). Sell after 10 days.",
     "XLE: buy when the close is above the 20-day high. Sell after 10 days."},
    {"XLE 1h: buy when the close is above the 30-bar low (the lowest low of the 30 bars before this one). Sell after 10 bars.",
     "XLE 1h: buy when the close is above the 30-bar low. Sell after 10 bars."},
};
INSTANTIATE_TEST_SUITE_P(BreakoutLengthsAfter, ReadsLikeThePlainWords, testing::ValuesIn(breakout_lengths_after));

const char* const breakout_counts_of_something_else[] = {
    // A count after the name that is no length: times, a percentage, two settings, a fraction.
    "SPY: buy when close > highest high 3 times and RSI(2) < 10. Sell after 5 days.",
    "SPY: buy when close > highest high (20, 2). Sell after 5 days.",
    "SPY: buy when close > highest high 20.5. Sell after 5 days.",
    "SPY: buy when close > highest high 20 2. Sell after 5 days.",
    // Said again in parentheses with another length, or another value.
    "XLE: buy when the close is above the 20-day high (the highest high of the 10 days before today). Sell after 10 days.",
    "XLE: buy when the close is above the 20-day high (the highest close of the 20 days before today). Sell after 10 days.",
};
INSTANTIATE_TEST_SUITE_P(BreakoutCountsOfSomethingElse, RefusedWording,
                         testing::ValuesIn(breakout_counts_of_something_else));

const Wording comparison_slips[] = {
    // A letter doubled or dropped in a comparison word; "back" with two letters swapped.
    {"MSFT: buy when RSI(14) crossses below 30, sell when it crosses abve 70.",
     "MSFT: buy when RSI(14) crosses below 30, sell when it crosses above 70."},
    {"MSFT: buy when RSI(14) is bellow 30, sell when RSI(14) is abovve 70.",
     "MSFT: buy when RSI(14) is below 30, sell when RSI(14) is above 70."},
    {"msft: rsi 14 undr 25 -> buy, rsi 14 abve 60 -> sell",
     "MSFT: buy when RSI(14) is below 25, sell when RSI(14) is above 60."},
    {"MSFT: buy when the close is unnder the 20 SMA, sell when the close crosess above the 50 SMA.",
     "MSFT: buy when the close is under the 20 SMA, sell when the close crosses above the 50 SMA."},
    {"MSFT: buy when the close is below the lowr band. Sell when the close is highr than the uper band.",
     "MSFT: buy when the close is below the lower band. Sell when the close is higher than the upper band."},
    {"MSFT: short when the 10 EMA crosses below the 30 EMA, cover on the cross bakc.",
     "MSFT: short when the 10 EMA crosses below the 30 EMA, cover on the cross back."},
    // A slip in the names of a length.
    {"MSFT: buy when the RSI with a 3 period lenght goes under 15. Sell after 4 days.",
     "MSFT: buy when RSI(3) crosses below 15. Sell after 4 days."},
    {"MSFT: buy when the RSI with a 5 perod length is below 20. Sell after 4 days.",
     "MSFT: buy when RSI(5) is below 20. Sell after 4 days."},
    // "after" and "equity" take their slips too.
    {"MSFT: buy when RSI(14) is below 30. Exit afer 15 bars. 10% of equtiy per trade.",
     "MSFT: buy when RSI(14) is below 30. Exit after 15 bars. 10% of equity per trade."},
};
INSTANTIATE_TEST_SUITE_P(ComparisonSlips, ReadsLikeThePlainWords, testing::ValuesIn(comparison_slips));

const char* const slips_that_make_other_words[] = {
    // "blow" drops the second letter of "below", "sort" and "shot" are words of their own, and
    // three-letter slips are too short to tell.
    "MSFT: buy when the close blow the 20 SMA. Sell after 5 days.",
    "MSFT: sort when RSI(14) > 70. Cover after 5 days.",
    "MSFT: buy when RSI(14) is blw 30. Sell after 5 days.",
    "MSFT: buy when RSI(14) is abv 30. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(SlipsThatMakeOtherWords, RefusedWording, testing::ValuesIn(slips_that_make_other_words));

const Wording band_settings[] = {
    // The length and the width in a row after the band's name, or set off by commas.
    {"XLF: buy when close crosses below bb lower 20 2.5, sell when close crosses above the middle band.",
     "XLF: buy when the close crosses below the lower band (20, 2.5), sell when the close crosses above the middle band (20, 2.5)."},
    {"XLF: buy when close < lower band 30/2, sell when close > middle band.",
     "XLF: buy when the close is below the lower band (30, 2), sell when the close is above the middle band (30, 2)."},
    {"XLF: when the close drops below the lower Bollinger band, 30 and 2.5, I buy. I sell when it rises above the middle band.",
     "XLF: buy when the close crosses below the lower band (30, 2.5). Sell when the close crosses above the middle band (30, 2.5)."},
    // A width alone: the usual length of 20.
    {"XLF: buy when the close is below the lower Bollinger band with a width of 3. Sell when the close is above the middle band.",
     "XLF: buy when the close is below the lower band (20, 3). Sell when the close is above the middle band (20, 3)."},
    {"XLF: buy when the close is below the lower band (width 2.5). Sell after 5 days.",
     "XLF: buy when the close is below the lower band (20, 2.5). Sell after 5 days."},
    {"XLF: buy when the close is below the lower band with 2.5 standard deviations. Sell after 5 days.",
     "XLF: buy when the close is below the lower band (20, 2.5). Sell after 5 days."},
    // Both named, joined by "and a".
    {"XLF: buy when the close is below the lower Bollinger band with 30 periods and a width of 2.5. Sell after 5 days.",
     "XLF: buy when the close is below the lower band (30, 2.5). Sell after 5 days."},
    // The band of bands named with their settings; the top and the bottom band.
    {"XLF: buy when the close falls under the lower band of the 30-day Bollinger Bands. Sell after 5 days.",
     "XLF: buy when the close crosses below the lower band (30, 2). Sell after 5 days."},
    {"XLF: buy when the close is below the lower band of the Bollinger bands (30, 2.5). Sell after 5 days.",
     "XLF: buy when the close is below the lower band (30, 2.5). Sell after 5 days."},
    {"XLF: buy when the close is below the bottom band. Sell when the close is above the top Bollinger band.",
     "XLF: buy when the close is below the lower band. Sell when the close is above the upper band."},
    // The settings named, with "std dev", as "settings", or in the middle of the name.
    {"XLF: buy when the price is below the lower bollinger band (length 30, std dev 2.5). Sell after 5 days.",
     "XLF: buy when the close is below the lower band (30, 2.5). Sell after 5 days."},
    {"XLF: buy when the price is below the lower bollinger band with settings 30 and 2.5. Sell after 5 days.",
     "XLF: buy when the close is below the lower band (30, 2.5). Sell after 5 days."},
    {"XLF: buy when the price closes under the lower BB(30,2.5) band. Sell after 5 days.",
     "XLF: buy when the close is below the lower band (30, 2.5). Sell after 5 days."},
    {"XLF: buy when the close is below the lower band (the usual 30-period, 2.5 standard deviation one). Sell after 5 days.",
     "XLF: buy when the close is below the lower band (30, 2.5). Sell after 5 days."},
    // A width named as a width, in standard deviations.
    {"XLF: buy when the close is below the upper band with a length of 30 and a width of 3 std devs. Sell after 5 days.",
     "XLF: buy when the close is below the upper band (30, 3). Sell after 5 days."},
    {"XLF: buy when the close is below the lower band with a width of 2.5 standard deviations. Sell after 5 days.",
     "XLF: buy when the close is below the lower band (20, 2.5). Sell after 5 days."},
    // A length and a width in one phrase, after a comma, joined by "but", or said of how the band is made.
    {"PFE: buy when the close drops under the lower Bollinger Band with a 30-period, 2.5 width setting. Sell when the "
     "close is above the middle band.",
     "PFE: buy when the close crosses below the lower band (30, 2.5). Sell when the close is above the middle band (30, 2.5)."},
    {"PFE: buy when the close drops under the lower Bollinger Band, using the usual 20 periods but a width of 3 standard "
     "deviations. Sell after 5 days.",
     "PFE: buy when the close crosses below the lower band (20, 3). Sell after 5 days."},
    {"PFE: buy when the close drops under the lower Bollinger Band computed over 30 bars with width 2.5. Sell after 5 days.",
     "PFE: buy when the close crosses below the lower band (30, 2.5). Sell after 5 days."},
};
INSTANTIATE_TEST_SUITE_P(BandSettings, ReadsLikeThePlainWords, testing::ValuesIn(band_settings));

const char* const band_settings_unclear[] = {
    // A second number that is no width, and a width alone beside bands of another width.
    "XLF: buy when close < lower band 20 8. Sell after 5 days.",
    "XLF: buy when close < lower band (20, 2) and close < upper band with a width of 3. Sell after 5 days.",
    // The band of something that is no bands.
    "XLF: buy when the close is below the lower band of the 30-day SMA. Sell after 5 days.",
    // A width in percent, or in deviations of something else.
    "XLF: buy when the close is below the lower band with a period of 20 and a width of 2.5 percent. Sell after 5 days.",
    "XLF: buy when the close is below the lower band with a period of 20 and a width of 2.5 standard deviations of the "
    "close. Sell after 5 days.",
    // Two widths for one band.
    "PFE: buy when the close drops under the lower Bollinger Band computed over 30 bars with width 2.5 and 3. Sell after 5 "
    "days.",
};
INSTANTIATE_TEST_SUITE_P(BandSettingsUnclear, RefusedWording, testing::ValuesIn(band_settings_unclear));

const Wording macd_settings[] = {
    // The three lengths after "using" or "with", or called the usual ones.
    {"AMD: buy when the MACD, using 8, 17 and 9, crosses above its signal line. Sell when it crosses below the signal line.",
     "AMD: buy when the MACD(8,17,9) line crosses above the signal line. Sell when the MACD(8,17,9) line crosses below the signal line."},
    {"AMD daily. I use a MACD with 8, 17, 9 settings. Buy when the MACD line crosses above zero, sell when it crosses below zero.",
     "AMD: buy when the MACD(8,17,9) line crosses above zero, sell when the MACD(8,17,9) line crosses below zero."},
    {"AMD: buy when the MACD line crosses above the signal line, default 8 17 9. Sell when it crosses below the signal line.",
     "AMD: buy when the MACD(8,17,9) line crosses above the signal line. Sell when the MACD(8,17,9) line crosses below the signal line."},
    {"I trade AMD and use MACD with the default settings (8, 17, 9). Buy when the MACD line crosses above the signal "
     "line; sell when it crosses below.",
     "AMD: buy when the MACD(8,17,9) line crosses above the signal line; sell when it crosses below."},
    // The lengths said with the name again, after the part.
    {"AMD: buy when the MACD histogram with MACD (8, 17, 9) turns positive, sell when it turns negative.",
     "AMD: buy when the MACD(8,17,9) histogram turns positive, sell when it turns negative."},
    {"AMD: buy when the MACD histogram with the default 8, 17 and 9 settings turns positive, sell when it turns negative.",
     "AMD: buy when the MACD(8,17,9) histogram turns positive, sell when it turns negative."},
    // The histogram's colours are its sign.
    {"amd 4h: hist turns green -> long, turns red -> out",
     "AMD 4 hours: buy when the MACD histogram turns positive, sell when it turns negative."},
    {"amd: macd hist goes green -> buy. sell when hist goes red",
     "AMD: buy when the MACD histogram turns positive, sell when the MACD histogram turns negative."},
    // The lengths after the part, with "using", or said of the MACD with "on" after the condition.
    {"AMD: buy when the MACD histogram using 8, 17 and 9 turns positive, sell when it turns negative.",
     "AMD: buy when the MACD(8,17,9) histogram turns positive, sell when it turns negative."},
    {"amd: hist < 0 on macd 8/17/9 -> buy, hist > 0 -> sell",
     "AMD: buy when the MACD(8,17,9) histogram is below zero, sell when the MACD(8,17,9) histogram is above zero."},
    {"amd: macd line crosses above 0 on the macd (5, 35, 5) -> long. out when it crosses below 0",
     "AMD: buy when the MACD(5,35,5) line crosses above zero. Sell when it crosses below zero."},
    // "sig", chat's signal line once a MACD is named.
    {"wmt 30m: macd x sig up -> long, macd x sig down -> out",
     "WMT 30m: buy when the MACD line crosses above the signal line, sell when the MACD line crosses below the signal line."},
};
INSTANTIATE_TEST_SUITE_P(MacdSettings, ReadsLikeThePlainWords, testing::ValuesIn(macd_settings));

const char* const macd_settings_unclear[] = {
    // Two lengths are no MACD's; three called the usual ones beside no MACD are nobody's; a colour said of
    // the price or a candle is no histogram's.
    "AMD: buy when the MACD line crosses above the signal line, default 8 17. Sell after 5 days.",
    "AMD: buy when the close crosses above the 20 EMA, standard 8 17 9. Sell after 5 days.",
    "AMD: buy when the close crosses above the 20 EMA with the default 8, 17 and 9 settings. Sell after 5 days.",
    "amd: long when the candle turns green, out after 5 bars",
    "amd: hist turns green and price goes green -> long, out after 5 bars",
    // Two lengths, or four, said with "on"; lengths of a MACD said after a condition of no MACD.
    "amd: hist < 0 on macd 8/17 -> buy, hist > 0 -> sell",
    "amd: hist < 0 on macd 8/17/9/4 -> buy, hist > 0 -> sell",
    "AMD: buy when the MACD line with 8, 17 settings crosses above zero. Sell after 5 days.",
    "AMD: buy when the close is above the 20 EMA on macd 8/17/9. Sell after 5 days.",
    // "sig" beside no MACD is nobody's signal.
    "wmt 30m: close x sig up -> long, out after 5 bars",
};
INSTANTIATE_TEST_SUITE_P(MacdSettingsUnclear, RefusedWording, testing::ValuesIn(macd_settings_unclear));

const Wording daily_moving_averages[] = {
    // "dma": the daily moving average, the simple average of that many days, written with its length.
    {"QQQ: buy when the close crosses above the 100 dma, sell when it crosses below the 100 dma.",
     "QQQ: buy when the close crosses above the 100-day SMA, sell when it crosses below the 100-day SMA."},
    {"qqq: long 20dma > 100dma, out 20dma < 100dma",
     "QQQ: buy when the 20-day SMA is above the 100-day SMA, sell when the 20-day SMA is below the 100-day SMA."},
    {"QQQ: buy when the close is above both the 50 and 150 DMAs. Sell after 10 days.",
     "QQQ: buy when the close is above the 50-day SMA and the close is above the 150-day SMA. Sell after 10 days."},
};
INSTANTIATE_TEST_SUITE_P(DailyMovingAverages, ReadsLikeThePlainWords, testing::ValuesIn(daily_moving_averages));

const char* const daily_averages_unclear[] = {
    // Days are no count of hourly or weekly bars; a daily average without its length.
    "QQQ 1h: buy when the close > 100 dma. Sell after 10 bars.",
    "QQQ weekly: buy when the close > 30 dma. Sell after 10 bars.",
    "QQQ: buy when the close > the dma. Sell after 10 days.",
};
INSTANTIATE_TEST_SUITE_P(DailyAveragesUnclear, RefusedWording, testing::ValuesIn(daily_averages_unclear));

const Wording where_the_bar_ends_and_moves_again[] = {
    // Where the bar comes in or settles is a state, like a close.
    {"TSLA: buy when the close comes in below the lower band. Sell when the close settles above the middle band.",
     "TSLA: buy when the close is below the lower band. Sell when the close is above the middle band."},
    // A move through a line "again" is the cross back.
    {"TSLA: short when the 5-day EMA drops under the 20-day EMA, cover when the 5-day EMA gets over the 20-day EMA again.",
     "TSLA: short when the 5-day EMA crosses below the 20-day EMA, cover when the 5-day EMA crosses above the 20-day EMA."},
    // "ovr": "over" without its vowel.
    {"tsla: buy when rsi(2) drops undr 10, sell when it pops ovr 60",
     "TSLA: buy when RSI(2) crosses below 10, sell when RSI(2) crosses above 60."},
    // "again" before the way; a move through a line "after being below it" is its cross.
    {"WMT: buy when RSI(3) sinks under 15. Sell when RSI(3) rises again above 60.",
     "WMT: buy when RSI(3) crosses below 15. Sell when RSI(3) crosses above 60."},
    {"WMT: buy when the 20-day RSI rises above 40 after being below it. Sell when RSI(20) reaches 70.",
     "WMT: buy when RSI(20) crosses above 40. Sell when RSI(20) crosses above 70."},
    {"WMT: buy when the close gets back above the lower band after being below it. Sell after 5 days.",
     "WMT: buy when the close crosses above the lower band. Sell after 5 days."},
    // Chat's ways: "upside"/"downside" before the side, "up x", "down x"; "w/" for "with".
    {"wmt: sma 10 crossing sma 40 upside buy, downside sell",
     "WMT: buy when the 10 SMA crosses above the 40 SMA, sell when the 10 SMA crosses below the 40 SMA."},
    {"wmt: macd line down x 0 -> short, up x 0 -> cover",
     "WMT: short when the MACD line crosses below zero, cover when the MACD line crosses above zero."},
    {"PFE: buy when RSI(2) < 10 w/ close > 200 sma. Sell after 5 days.",
     "PFE: buy when RSI(2) < 10 and the close > the 200 SMA. Sell after 5 days."},
    // Lengths and levels in words, right after the indicator's name and after the comparison.
    {"WMT: short when RSI twelve goes above seventy five. Cover when RSI twelve falls under forty.",
     "WMT: short when RSI(12) crosses above 75. Cover when RSI(12) crosses below 40."},
    // "the level 40", "strictly between".
    {"PFE 1h: buy when RSI(14) crosses up the level 35. Sell when RSI(14) crosses down the level 60.",
     "PFE 1h: buy when RSI(14) crosses above 35. Sell when RSI(14) crosses below 60."},
    {"PFE: buy when RSI(14) is strictly between 40 and 60. Sell after 5 days.",
     "PFE: buy when RSI(14) is above 40 and RSI(14) is below 60. Sell after 5 days."},
    // The cross back said of a bare length, and chat's "reverse x".
    {"PFE: short when the 10 EMA crosses below the 30 EMA. Cover when 10 crosses back above.",
     "PFE: short when the 10 EMA crosses below the 30 EMA. Cover when the 10 EMA crosses above the 30 EMA."},
    {"pfe 2h short when 10ema x below 30ema, cover on reverse x",
     "PFE 2h: short when the 10 EMA crosses below the 30 EMA, cover when the 10 EMA crosses above the 30 EMA."},
    // The cross back over "the 30": the line crossed before, named by its length; the reverse cross named
    // by the two lengths, in order.
    {"KO: buy when the 10 EMA crosses above the 30 EMA. Sell when the 10 EMA crosses back under the 30.",
     "KO: buy when the 10 EMA crosses above the 30 EMA. Sell when the 10 EMA crosses below the 30 EMA."},
    {"KO: short when the 10-day SMA crosses under the 40-day SMA. Cover on the reverse cross of the 10 and the 40.",
     "KO: short when the 10-day SMA crosses below the 40-day SMA. Cover when the 10-day SMA crosses above the 40-day SMA."},
    // Where the close lies is a state; chat's "n" is "and".
    {"KO: buy when the close lies above the upper band and RSI(14) is over 60. Sell when the close lies below the middle band.",
     "KO: buy when the close is above the upper band and RSI(14) is over 60. Sell when the close is below the middle band."},
    {"ko: rsi 14 > 50 n close > ema 10 long, out after 5 bars",
     "KO: buy when RSI(14) > 50 and the close > the 10 EMA. Sell after 5 days."},
    // "and at the same time" is "and".
    {"KO: buy when RSI(14) crosses above 50 and at the same time the close is above the 100 SMA. Sell after 10 days.",
     "KO: buy when RSI(14) crosses above 50 and the close is above the 100 SMA. Sell after 10 days."},
    {"KO: buy when the close gets back above the lower band (20, 2.5) after being below it. Sell after 5 days.",
     "KO: buy when the close crosses above the lower band (20, 2.5). Sell after 5 days."},
    // "either" before "when", or after "on", with its "or".
    {"PFE: sell either when RSI(2) > 70 or after 5 days. Buy when RSI(2) < 10.",
     "PFE: buy when RSI(2) < 10. Sell when RSI(2) > 70 or after 5 days."},
    {"pfe: long on either rsi(2) < 10 or close < lower bb, out after 5 bars",
     "PFE: buy when RSI(2) < 10 or the close < the lower band. Sell after 5 days."},
};
INSTANTIATE_TEST_SUITE_P(WhereTheBarEndsAndMovesAgain, ReadsLikeThePlainWords,
                         testing::ValuesIn(where_the_bar_ends_and_moves_again));

const char* const ends_and_moves_unclear[] = {
    // A cross "again" the same way as the one before; a verb against its own way; a bar that comes in at
    // a line, or in it, says no side.
    "TSLA: buy when the 5-day EMA rises above the 20-day EMA, sell when the 5-day EMA rises above the 20-day EMA again.",
    "TSLA: buy when RSI(2) falls below 10, sell when RSI(2) rises below 60 again.",
    "TSLA: buy when the close comes in at the 20-day SMA. Sell after 5 days.",
    "TSLA: buy when the close comes in the lower band. Sell after 5 days.",
    // "again" the same way as the cross before; "after being below it" said of a state; a cross back of a
    // length that is no average crossed before.
    "WMT: buy when RSI(3) rises above 60. Sell when RSI(3) rises again above 60.",
    "WMT: buy when the close is above the lower band after being below it. Sell after 5 days.",
    "PFE: short when the 10 EMA crosses below the 30 EMA. Cover when 20 crosses back above.",
    // A cross back under a length that is not the line crossed; a reverse cross of other lengths, or of
    // the same two the other way round.
    "KO: buy when the 10 EMA crosses above the 30 EMA. Sell when the 10 EMA crosses back under the 40.",
    "KO: short when the 10-day SMA crosses under the 40-day SMA. Cover on the reverse cross of the 40 and the 10.",
    "KO: short when the 10-day SMA crosses under the 40-day SMA. Cover on the reverse cross of the 10 and the 50.",
    // "lies" without a side; "n" with nothing after it.
    "KO: buy when the close lies the upper band. Sell after 5 days.",
    "ko: rsi 14 > 50 n long, out after 5 bars",
};
INSTANTIATE_TEST_SUITE_P(EndsAndMovesUnclear, RefusedWording, testing::ValuesIn(ends_and_moves_unclear));

const Wording prior_highs_and_lows[] = {
    // Above every one of the prior highs is above the highest of them; below the prior lows, below the lowest.
    {"NKE: buy when the close > the prior 30 highs. Sell when the close < the last 15 lows.",
     "NKE: buy when the close is above the 30-day high. Sell when the close is below the 15-day low."},
    // Chat's "hh" and "ll" with their count; "new 30 bar high" defined by them.
    {"wmt 1h: close > hh 40 -> long, close < ll(15) -> out",
     "WMT 1h: buy when the close > the 40-bar high, sell when the close < the 15-bar low."},
    {"wmt: long on new 30 bar high (close > hh30), out after 6 bars", "WMT: buy when the close > the 30-bar high. Sell after 6 days."},
    // The highest price of the days before, and the bars before said without "of".
    {"WMT: buy when the close breaks through the highest price of the past 30 days. Sell when the close falls below the "
     "lowest price of the past 15 days.",
     "WMT: buy when the close crosses above the 30-day high. Sell when the close crosses below the 15-day low."},
    {"wmt weekly: long when close > highest high prev 26 wks, out when close < lowest low prior 13 wks",
     "WMT weekly: buy when the close > the 26-week high, sell when the close < the 13-week low."},
    // That same level, that lowest low: the breakout level just compared with.
    {"PFE: buy when the low is below the 30-day low but the close is back above that same level. Sell after 4 days.",
     "PFE: buy when the low is below the 30-day low and the close is above the 30-day low. Sell after 4 days."},
    {"PFE: buy when the low of the bar is below the lowest low of the last 30 days and the close of the same bar is above "
     "that lowest low. Sell after 4 days.",
     "PFE: buy when the low is below the 30-day low and the close is above the 30-day low. Sell after 4 days."},
};
INSTANTIATE_TEST_SUITE_P(PriorHighsAndLows, ReadsLikeThePlainWords, testing::ValuesIn(prior_highs_and_lows));

const char* const prior_highs_and_lows_the_other_way[] = {
    // Below the prior highs, above the prior lows, or the highs before the comparison: no one value.
    "NKE: buy when the close < the prior 30 highs. Sell after 5 days.",
    "NKE: buy when the close > the prior 30 lows. Sell after 5 days.",
    "NKE: buy when the prior 30 highs < the close. Sell after 5 days.",
    // A count that is no whole count, or a percentage; the highest close is no highest high; a level
    // named before that is not the one said.
    "wmt: long when close > hh 40.5, out after 5 bars",
    "wmt: long when close > hh 40%, out after 5 bars",
    "WMT: buy when the close breaks through the highest close of the past 30 days. Sell after 5 days.",
    ("PFE: buy when the low is below the lowest low of the last 30 days and the close is above that highest high. "
     "Sell after 4 days."),
};
INSTANTIATE_TEST_SUITE_P(PriorHighsAndLowsTheOtherWay, RefusedWording,
                         testing::ValuesIn(prior_highs_and_lows_the_other_way));

const Wording golden_and_death_crosses[] = {
    // "x" for the cross, in chat.
    {"jpm weekly golden x long, death x flat", "JPM weekly: buy on the golden cross, sell on the death cross."},
};
INSTANTIATE_TEST_SUITE_P(GoldenAndDeathCrosses, ReadsLikeThePlainWords, testing::ValuesIn(golden_and_death_crosses));

const Wording more_values_and_comparisons[] = {
    // "beneath" is "below"; an RSI's "reading" is the RSI.
    {"QQQ: buy when the 14-day RSI falls beneath 30. Sell when the RSI(2) reading is above 90.",
     "QQQ: buy when RSI(14) crosses below 30. Sell when RSI(2) is above 90."},
    // The fast and the slow average, once two of a kind are named: the shorter and the longer.
    {"QQQ: buy when the fast EMA (12) crosses above the slow EMA (26). Sell when the fast EMA crosses below the slow EMA.",
     "QQQ: buy when the 12 EMA crosses above the 26 EMA. Sell when the 12 EMA crosses below the 26 EMA."},
    // A verb with its own way, through a level.
    {"QQQ: buy when RSI(14) rises through 30. Sell when RSI(14) sinks through 70.",
     "QQQ: buy when RSI(14) crosses above 30. Sell when RSI(14) crosses below 70."},
    // "dn" is "down"; "too" after a condition adds nothing to it.
    {"wmt weekly long ema 5 x ema 20 up, exit ema5 x ema20 dn",
     "WMT weekly: buy when the 5 EMA crosses above the 20 EMA, sell when the 5 EMA crosses below the 20 EMA."},
    {"GLD weekly: buy when the close is above the 30-week SMA and the 10-week EMA is above the 30-week SMA too. Sell after 5 bars.",
     "GLD weekly: buy when the close is above the 30-week SMA and the 10-week EMA is above the 30-week SMA. Sell after 5 bars."},
    // A cross back with nothing after it, said of the first line of the cross before.
    {"JNJ: buy when the 10-day EMA crosses above the 30-day EMA, sell when the 10-day crosses back under.",
     "JNJ: buy when the 10-day EMA crosses above the 30-day EMA, sell when the 10-day EMA crosses below the 30-day EMA."},
    // The other named cross, its noun left out.
    {"iwm daily short on death cross, cover on golden", "IWM: short on the death cross, cover on the golden cross."},
};
INSTANTIATE_TEST_SUITE_P(MoreValuesAndComparisons, ReadsLikeThePlainWords, testing::ValuesIn(more_values_and_comparisons));

const char* const values_and_comparisons_unclear[] = {
    // Three averages of a kind: which is fast and which slow is not said.
    "QQQ: buy when the 10 EMA > 20 EMA and the 20 EMA > 50 EMA. Sell when the fast EMA crosses below the slow EMA.",
    // A cross back the same way, or of a line that was not in the cross.
    "JNJ: buy when the 10-day EMA crosses above the 30-day EMA, sell when the 10-day crosses back above.",
    "JNJ: buy when the 10-day EMA crosses above the 30-day EMA, sell when the 20-day crosses back under.",
    // Touching a band may be the close or the bar's low: not said.
    "QQQ: buy when the close touches the lower band. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(ValuesAndComparisonsUnclear, RefusedWording, testing::ValuesIn(values_and_comparisons_unclear));

const Wording lengths_in_hours[] = {
    // A count of hours or minutes that names no chart is a length, counted in bars.
    {"DIA 1h: buy when the close crosses above the 50-hour EMA. Sell when the close crosses below the 50 EMA.",
     "DIA 1h: buy when the close crosses above the 50 EMA. Sell when the close crosses below the 50 EMA."},
    {"DIA 4h: buy when the close crosses above the 100-hour SMA. Sell after 5 bars.",
     "DIA 4h: buy when the close crosses above the 25 SMA. Sell after 5 bars."},
    {"DIA 15m: buy when the close crosses above the 300-minute EMA. Sell after 5 bars.",
     "DIA 15m: buy when the close crosses above the 20 EMA. Sell after 5 bars."},
};
INSTANTIATE_TEST_SUITE_P(LengthsInHours, ReadsLikeThePlainWords, testing::ValuesIn(lengths_in_hours));

const char* const hours_that_are_charts_or_no_whole_bars[] = {
    // "the 4-hour EMA" on hourly bars is another chart's; 50 hours are no whole number of 4-hour bars.
    "DIA 1h: buy when the close crosses above the 4-hour EMA. Sell after 5 bars.",
    "DIA 15m: buy when the close crosses above the 30-minute EMA. Sell after 5 bars.",
    "DIA 4h: buy when the close crosses above the 50-hour SMA. Sell after 5 bars.",
};
INSTANTIATE_TEST_SUITE_P(HoursThatAreChartsOrNoWholeBars, RefusedWording,
                         testing::ValuesIn(hours_that_are_charts_or_no_whole_bars));

const Wording values_of_the_symbol[] = {
    // "of" and the company traded: the value of the symbol itself.
    {"When the RSI(3) of Costco is under 15, buy it. Sell after 4 days.", "COST: buy when RSI(3) is below 15. Sell after 4 days."},
    {"If the close of Apple is above its 200-day SMA, buy it. Sell when the close of Apple crosses below its 200-day SMA.",
     "AAPL: buy when the close is above the 200-day SMA. Sell when the close crosses below the 200-day SMA."},
    // A close said again on the other side is a state like any close.
    {"NVDA: buy when the close closes above the upper band. Sell when the price closes back below the middle band.",
     "NVDA: buy when the close is above the upper band. Sell when the close is below the middle band."},
};
INSTANTIATE_TEST_SUITE_P(ValuesOfTheSymbol, ReadsLikeThePlainWords, testing::ValuesIn(values_of_the_symbol));

const Wording the_bar_itself_and_before[] = {
    // The bar's own column, said of the day (daily bars), the current bar, or the current hour (hourly bars).
    {"PFE: buy when the day's high is above the upper band but the close is below it. Sell after 3 days.",
     "PFE: buy when the high is above the upper band and the close is below the upper band. Sell after 3 days."},
    {"PFE 4h: buy when the low of the current bar is below the 50 EMA but the close is above it. Sell after 3 bars.",
     "PFE 4h: buy when the low is below the 50 EMA and the close is above the 50 EMA. Sell after 3 bars."},
    {"PFE 1h: buy when the close of the current hour is above the 20-bar high. Sell after 3 bars.",
     "PFE 1h: buy when the close is above the 20-bar high. Sell after 3 bars."},
    // "of 26 weeks before" is "26 weeks ago".
    {"PFE weekly: buy when the close is above the close of 26 weeks before. Sell when the close is below the close of 26 "
     "weeks before.",
     "PFE weekly: buy when the close is above the close 26 weeks ago. Sell when the close is below the close 26 weeks ago."},
};
INSTANTIATE_TEST_SUITE_P(TheBarItselfAndBefore, ReadsLikeThePlainWords, testing::ValuesIn(the_bar_itself_and_before));

const char* const another_bar_or_event[] = {
    // A day or a day's column on hourly bars is no bar of its own; "before" an event is no count of bars.
    "PFE 1h: buy when the day's low is under the 50 SMA. Sell after 3 bars.",
    "PFE 1h: buy when the close of the current day is above the 20-bar high. Sell after 3 bars.",
    "PFE weekly: buy when the close is above the close of 26 weeks before the split. Sell after 5 bars.",
};
INSTANTIATE_TEST_SUITE_P(AnotherBarOrEvent, RefusedWording, testing::ValuesIn(another_bar_or_event));

const char* const values_of_something_else[] = {
    // Another company's close is a second symbol; the market's is no value the reader has.
    "Buy AAPL when the close of Microsoft is above its 200-day SMA. Sell after 5 days.",
    "Buy AAPL when the close of the market is above its 200-day SMA. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(ValuesOfSomethingElse, RefusedWording, testing::ValuesIn(values_of_something_else));

}  // namespace indicator_wording
