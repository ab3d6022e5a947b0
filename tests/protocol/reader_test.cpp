/*
 * Tables of written text and expected values drive read_json through gtest's parameterized suites.
 * Each ReadCase is parsed and compared with same_json, which tells int64, uint64 and double apart,
 * compares doubles by their bits and compares object members in order. The cases therefore pin
 * down the kind, the sign of zero and the member order as well as the value. RefusesText feeds
 * whole texts that must throw JsonError, and the last three tests check the nesting limit and the
 * position given in an error message.
 */
#include "agent/runtime/json_text.hpp"
#include "same_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

namespace json = boost::json;
using protocol_test::kInf;
using protocol_test::kNaN;
using protocol_test::ordered;
using protocol_test::describe;
using protocol_test::same_json;
using runtime::JsonError;
using runtime::read_json;

// One row of the read tables; expected carries the kind read_json must pick, so "5" and "5.0" need
// separate rows.
struct ReadCase {
  std::string text;
  json::value expected;
};

// gtest calls this to name a failing parameter; printing only the input text avoids a raw byte
// dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.text; }


class ReadsValue : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsValue, GivesTheValueOfItsWrittenForm) {
  const ReadCase& c = GetParam();
  const json::value got = read_json(c.text);
  // describe adds the kind in front of the value, so a row that differs only in kind still shows
  // why it failed.
  EXPECT_TRUE(same_json(got, c.expected)) << "got " << describe(got) << ", expected "
                                          << describe(c.expected);
}

// Bare literals, the NaN and Infinity tokens alone and inside an array, and all four whitespace
// characters around a value.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadsValue,
    testing::Values(ReadCase{"null", nullptr}, ReadCase{"true", true}, ReadCase{"false", false},
                    ReadCase{"NaN", kNaN}, ReadCase{"Infinity", kInf},
                    ReadCase{"-Infinity", -kInf},
                    ReadCase{"[NaN, Infinity, -Infinity]", json::array{kNaN, kInf, -kInf}},
                    ReadCase{" \t\r\n{}\n\r\t ", json::object{}},
                    ReadCase{"[ ]", json::array{}}));

// Integers without a fraction or exponent stay int64 while they fit. One past the int64 maximum
// moves to uint64, so 9223372036854775808 reads as uint64 while -9223372036854775808 stays int64.
// Any '.' or exponent gives a double, so -0 is the integer 0 but -0.0 keeps its sign bit.
// Overflowing exponents give an infinity of the same sign, and underflow gives a zero of the same
// sign.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadsValue,
    testing::Values(
        ReadCase{"5", std::int64_t{5}}, ReadCase{"-0", std::int64_t{0}},
        ReadCase{"5.0", 5.0}, ReadCase{"5e0", 5.0}, ReadCase{"5E+2", 500.0},
        ReadCase{"-0.0", -0.0}, ReadCase{"0.1", 0.1}, ReadCase{"1e-5", 1e-5},
        ReadCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        ReadCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        ReadCase{"9223372036854775808", std::uint64_t{9223372036854775808u}},
        ReadCase{"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        // Beyond 64 bits an integer becomes the nearest double.
        ReadCase{"18446744073709551616", 18446744073709551616.0},
        ReadCase{"-9223372036854775809", -9223372036854775809.0},
        ReadCase{"1e400", kInf}, ReadCase{"-1e400", -kInf}, ReadCase{"1e-400", 0.0},
        ReadCase{"-1e-400", -0.0}, ReadCase{"4.9e-324", 4.9e-324}));

INSTANTIATE_TEST_SUITE_P(
    Strings, ReadsValue,
    testing::Values(
        ReadCase{R"("")", ""}, ReadCase{R"("caf\u00e9")", "caf\xc3\xa9"},
        ReadCase{"\"caf\xc3\xa9\"", "caf\xc3\xa9"},
        ReadCase{R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        ReadCase{R"("\u0000")", json::string(1, '\0')},
        ReadCase{R"("\uD83D\uDD0C")", "\xf0\x9f\x94\x8c"},
        // A surrogate without its partner is kept as a lone code unit.
        ReadCase{R"("\ud800")", "\xed\xa0\x80"},
        ReadCase{R"("\udc00\ud800")", "\xed\xb0\x80\xed\xa0\x80"},
        ReadCase{R"("\ud800\u0041")", "\xed\xa0\x80" "A"},
        ReadCase{"\"\x7f\"", "\x7f"}));

// Expected objects are built with ordered() because same_json compares members in order.
INSTANTIATE_TEST_SUITE_P(
    Containers, ReadsValue,
    testing::Values(
        ReadCase{R"({"action": "get_positions"})", ordered({{"action", "get_positions"}})},
        // The last duplicate wins and stays where the name first stood.
        ReadCase{R"({"a": 1, "b": 2, "a": 3})", ordered({{"a", 3}, {"b", 2}})},
        ReadCase{R"({"b": 1, "a": 2})", ordered({{"b", 1}, {"a", 2}})},
        ReadCase{R"([1, [2, {"x": []}], "y"])",
                 json::array{1, json::array{2, ordered({{"x", json::array{}}})}, "y"}}));

// Each parameter is a whole text, and read_json must reject it with JsonError rather than any
// other exception.
class RefusesText : public testing::TestWithParam<std::string> {};

TEST_P(RefusesText, WithJsonError) { EXPECT_THROW(read_json(GetParam()), JsonError); }

// Texts that are not exactly one value: trailing tokens, truncated literals, other spellings of
// NaN and Infinity, a leading plus or zero, incomplete numbers, trailing or leading commas, single
// quotes, non-string keys, unclosed containers and bytes before the value.
INSTANTIATE_TEST_SUITE_P(
    NotOneValue, RefusesText,
    testing::Values("", "   ", "{} x", "{}{}", "1 2", "[1]]", "nul", "tru", "nan", "-NaN",
                    "infinity", "Infinityx", "+1", "01", "1.", ".5", "-", "1e", "1e+",
                    "0x10", "[1,]", "[,1]", R"({"a": 1,})", "{'a': 1}", R"({"a" 1})",
                    R"({1: 2})", "[", "{", R"({"a": })", "\xef\xbb\xbf{}"));

// Strings that are unterminated, hold raw control characters, use unknown or short escapes, or
// hold bytes that are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    BadStrings, RefusesText,
    testing::Values("\"abc", "\"a\x01\"", "\"a\nb\"", R"("\x41")", R"("\u12")", R"("\u12g4")",
                    R"("\)", "\"\xff\"", "\"\xc3\"", "\"\xc0\x80\"", "\"\xe0\x80\x80\"",
                    "\"\xf4\x90\x80\x80\"",
                    // Encoded surrogates are not UTF-8 in a text message.
                    "\"\xed\xa0\x80\""));

// Opens depth arrays and closes them all, e.g. nested(2) gives "[[]]".
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ReaderNesting, AcceptsAThousandLevels) {
  json::value value = read_json(nested(1000));
  // The walk follows the first element down and stops at the innermost array, which is empty and
  // not counted, hence depth + 1.
  int depth = 0;
  for (const json::value* v = &value; v->is_array() && !v->get_array().empty();
       v = &v->get_array()[0]) {
    ++depth;
  }
  EXPECT_EQ(depth + 1, 1000);
}

// The limit is exactly 1000 levels. The unclosed million-bracket text and the 100000 nested
// objects must end in JsonError rather than a crash.
TEST(ReaderNesting, RefusesDeeperInputWithoutExhaustingTheStack) {
  EXPECT_THROW(read_json(nested(1001)), JsonError);
  EXPECT_THROW(read_json(std::string(1'000'000, '[')), JsonError);
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += R"({"a": )";
  EXPECT_THROW(read_json(objects), JsonError);
}

TEST(ReaderErrors, SayWhereTheTextWentWrong) {
  try {
    read_json(R"({"a": 1} x)");
    FAIL() << "no error";
  } catch (const JsonError& e) {
    // Char 9 is the zero-based offset of x: the closing brace sits at 7 and the space at 8.
    EXPECT_STREQ(e.what(), "Extra data (char 9)");
  }
}

}  // namespace
