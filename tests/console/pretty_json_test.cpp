#include "pretty_json.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

namespace json = boost::json;

// A value and the exact text pretty_json must give for it.
struct PrettyCase {
  json::value value;
  std::string expected;
};

class PrettyJson : public ::testing::TestWithParam<PrettyCase> {};

TEST_P(PrettyJson, IndentsAndKeepsNumberKinds) {
  EXPECT_EQ(console::pretty_json(GetParam().value), GetParam().expected);
}

// -0.0 keeps its sign. Doubles of 1e16 and above or below 1e-4 switch to exponent form with a
// signed exponent of at least two digits. NaN and -Infinity appear as bare words, and the largest
// unsigned 64-bit integer prints exactly. The quote, backslash, newline, tab and control character
// keep their escapes.
INSTANTIATE_TEST_SUITE_P(
    Values, PrettyJson,
    ::testing::Values(
        PrettyCase{json::parse("{}"), "{}"}, PrettyCase{json::parse("[]"), "[]"},
        PrettyCase{nullptr, "null"},
        PrettyCase{json::parse(R"({"status": "Disconnected from TWS"})"),
             "{\n  \"status\": \"Disconnected from TWS\"\n}"},
        PrettyCase{json::parse(R"({"type": "positions", "data": [{"symbol": "AAPL", "position": 100.0}, []]})"),
             "{\n  \"type\": \"positions\",\n  \"data\": [\n    {\n      \"symbol\": \"AAPL\",\n"
             "      \"position\": 100.0\n    },\n    []\n  ]\n}"},
        // Integers stay integers, whole doubles keep their point.
        PrettyCase{json::parse("[100, 100.0, 0.1, -0.0, 1e16, 1.5e-5, -3, true, false]"),
             "[\n  100,\n  100.0,\n  0.1,\n  -0.0,\n  1e+16,\n  1.5e-05,\n  -3,\n  true,\n  false\n]"},
        // Plain digits between 1e-4 and 1e16, however short the exponent form would be.
        PrettyCase{json::parse("[100000.0, 1e15, 0.0001, 9.5e-5, 250.75, -1.25e17]"),
             "[\n  100000.0,\n  1000000000000000.0,\n  0.0001,\n  9.5e-05,\n  250.75,\n  -1.25e+17\n]"},
        PrettyCase{json::value(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        PrettyCase{json::value(-std::numeric_limits<double>::infinity()), "-Infinity"},
        PrettyCase{json::value(18446744073709551615ULL), "18446744073709551615"},
        // Escapes the agent sends as \u are shown as the characters themselves.
        PrettyCase{json::parse(R"(["caf\u00e9", "\ud83d\udd0c", "a\"b\\c", "line\nnext\ttab", "\u0001"])"),
             "[\n  \"caf\xc3\xa9\",\n  \"\xf0\x9f\x94\x8c\",\n  \"a\\\"b\\\\c\",\n"
             "  \"line\\nnext\\ttab\",\n  \"\\u0001\"\n]"}));

}  // namespace
