// Indicators, their lengths and the comparison words, in the ways traders write them:
// each wording is read as the plain rule beside it, and its near misses are refused.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"

namespace indicator_wording {

namespace json = boost::json;

struct Wording {
  const char* written;
  const char* plain;  // the same strategy in the reader's plainest words
};

class ReadsLikeThePlainIndicator : public testing::TestWithParam<Wording> {};

TEST_P(ReadsLikeThePlainIndicator, GivesTheSameStrategy) {
  const json::object written = vantrel::parse_strategy(json::value(GetParam().written));
  const json::object plain = vantrel::parse_strategy(json::value(GetParam().plain));
  EXPECT_EQ(written, plain) << json::serialize(written) << "\n" << json::serialize(plain);
}

class RefusedIndicatorWording : public testing::TestWithParam<const char*> {};

TEST_P(RefusedIndicatorWording, IsRefused) {
  EXPECT_THROW(vantrel::parse_strategy(json::value(GetParam())), vantrel::StrategyParseError) << GetParam();
}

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
};
INSTANTIATE_TEST_SUITE_P(BreakoutLengthsAfter, ReadsLikeThePlainIndicator, testing::ValuesIn(breakout_lengths_after));

const char* const breakout_counts_of_something_else[] = {
    // A count after the name that is no length: times, a percentage, two settings, a fraction.
    "SPY: buy when close > highest high 3 times and RSI(2) < 10. Sell after 5 days.",
    "SPY: buy when close > highest high (20, 2). Sell after 5 days.",
    "SPY: buy when close > highest high 20.5. Sell after 5 days.",
    "SPY: buy when close > highest high 20 2. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(BreakoutCountsOfSomethingElse, RefusedIndicatorWording,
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
    {"MSFT: short when the 10 EMA crosses below the 30 EMA, cover on the cross bakc.",
     "MSFT: short when the 10 EMA crosses below the 30 EMA, cover on the cross back."},
    // A slip in the names of a length.
    {"MSFT: buy when the RSI with a 3 period lenght goes under 15. Sell after 4 days.",
     "MSFT: buy when RSI(3) crosses below 15. Sell after 4 days."},
    {"MSFT: buy when the RSI with a 5 perod length is below 20. Sell after 4 days.",
     "MSFT: buy when RSI(5) is below 20. Sell after 4 days."},
};
INSTANTIATE_TEST_SUITE_P(ComparisonSlips, ReadsLikeThePlainIndicator, testing::ValuesIn(comparison_slips));

const char* const slips_that_make_other_words[] = {
    // "blow" drops the second letter of "below", "sort" and "shot" are words of their own, and
    // three-letter slips are too short to tell.
    "MSFT: buy when the close blow the 20 SMA. Sell after 5 days.",
    "MSFT: sort when RSI(14) > 70. Cover after 5 days.",
    "MSFT: buy when RSI(14) is blw 30. Sell after 5 days.",
    "MSFT: buy when RSI(14) is abv 30. Sell after 5 days.",
};
INSTANTIATE_TEST_SUITE_P(SlipsThatMakeOtherWords, RefusedIndicatorWording, testing::ValuesIn(slips_that_make_other_words));

}  // namespace indicator_wording
