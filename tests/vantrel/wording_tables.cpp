#include "wording_tables.hpp"

#include <boost/json/serialize.hpp>

#include "vantrel/strategy_llm_parser.hpp"

namespace wording_tables {

namespace json = boost::json;

TEST_P(ReadsLikeThePlainWords, GivesTheSameStrategy) {
  const json::object written = vantrel::parse_strategy(json::value(GetParam().written));
  const json::object plain = vantrel::parse_strategy(json::value(GetParam().plain));
  EXPECT_EQ(written, plain) << json::serialize(written) << "\n" << json::serialize(plain);
}

TEST_P(RefusedWording, IsRefused) {
  EXPECT_THROW(vantrel::parse_strategy(json::value(GetParam())), vantrel::StrategyParseError) << GetParam();
}

}  // namespace wording_tables
