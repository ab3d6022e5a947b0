// Talk about the writer around the rules: apologies, who they are, what they read or heard, what they
// want to find out. It is skipped when it cannot change the strategy, and the same words with a
// condition, a number or a rule in them are read or refused.
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "vantrel/strategy_llm_parser.hpp"

namespace talk_wording {

namespace json = boost::json;

struct Talk {
  const char* written;
  const char* plain;  // the same strategy without the talk
};

class TalkIsSkipped : public testing::TestWithParam<Talk> {};

TEST_P(TalkIsSkipped, LeavingThePlainStrategy) {
  const json::object written = vantrel::parse_strategy(json::value(GetParam().written));
  const json::object plain = vantrel::parse_strategy(json::value(GetParam().plain));
  EXPECT_EQ(written, plain) << json::serialize(written) << "\n" << json::serialize(plain);
}

class TalkIsRefused : public testing::TestWithParam<const char*> {};

TEST_P(TalkIsRefused, WithAParseError) {
  EXPECT_THROW(vantrel::parse_strategy(json::value(GetParam())), vantrel::StrategyParseError) << GetParam();
}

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
};
INSTANTIATE_TEST_SUITE_P(Apologies, TalkIsSkipped, testing::ValuesIn(apologies));

const char* const apologies_with_more[] = {
    // The apology is the whole clause; what follows it is read, and here it is a time of day.
    "Sorry for the long post, I only trade in the morning. " PLAIN_RULE,
    // Not an apology: "long" opens the rule.
    "Long post when RSI(14) < 30. KO: sell when RSI(14) > 70.",
};
INSTANTIATE_TEST_SUITE_P(Apologies, TalkIsRefused, testing::ValuesIn(apologies_with_more));

}  // namespace talk_wording
