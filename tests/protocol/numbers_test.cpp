/*
 * Checks the numeric helpers in runtime: round2 on doubles and on JSON values, safe_value, and
 * shortest_double_text. Round2 results are compared by bit pattern, so signed zeros and infinities
 * must match exactly, and the shortest_double_text cases fix where plain form gives way to
 * exponent form.
 */
#include "agent/runtime/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "same_json.hpp"

namespace {

namespace json = boost::json;
using protocol_test::kInf;
using protocol_test::kNaN;
using runtime::round2;
using runtime::safe_value;
using runtime::shortest_double_text;


struct RoundCase {
  double x;
  double expected;
};

// Prints the input in failure messages.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.x; }

class Round2 : public testing::TestWithParam<RoundCase> {};

TEST_P(Round2, RoundsTheExactBinaryValue) {
  const double got = round2(GetParam().x);
  // Bit equality: the sign of zero counts.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(GetParam().expected))
      << got;
}

// Besides ties, the cases pin the sign of zero: negative values too small to reach a hundredth,
// subnormals included, round to -0.0; huge values, large whole numbers and infinities come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, Round2,
    testing::Values(
        // Exact ties go to the even hundredth.
        RoundCase{0.125, 0.12}, RoundCase{0.375, 0.38}, RoundCase{-0.125, -0.12},
        RoundCase{0.625, 0.62}, RoundCase{2.5, 2.5},
        // 2.675 and 1.005 are stored just below the tie; 0.005 just above.
        RoundCase{2.675, 2.67}, RoundCase{-2.675, -2.67}, RoundCase{1.005, 1.0},
        RoundCase{0.005, 0.01}, RoundCase{123.456, 123.46}, RoundCase{185.1234, 185.12},
        RoundCase{0.0, 0.0}, RoundCase{-0.0, -0.0}, RoundCase{-0.001, -0.0},
        RoundCase{-0.004999, -0.0}, RoundCase{1e-320, 0.0}, RoundCase{-1e-320, -0.0},
        RoundCase{1e300, 1e300}, RoundCase{-1e300, -1e300},
        RoundCase{4503599627370497.0, 4503599627370497.0},
        RoundCase{kInf, kInf}, RoundCase{-kInf, -kInf}));

TEST(Round2, LeavesNaNAsNaN) { EXPECT_TRUE(std::isnan(round2(kNaN))); }

// Integer kinds keep their kind and value, even the uint64 maximum; only a double is rounded.
TEST(Round2OfJson, KeepsIntegersAndRoundsDoubles) {
  const json::value i = round2(json::value(std::int64_t{7}));
  ASSERT_TRUE(i.is_int64());
  EXPECT_EQ(i.get_int64(), 7);
  const json::value u = round2(json::value(std::numeric_limits<std::uint64_t>::max()));
  ASSERT_TRUE(u.is_uint64());
  EXPECT_EQ(u.get_uint64(), std::numeric_limits<std::uint64_t>::max());
  const json::value d = round2(json::value(2.675));
  ASSERT_TRUE(d.is_double());
  EXPECT_EQ(d.get_double(), 2.67);
}

// Anything but a number throws invalid_argument, including the numeric-looking string "1.5".
TEST(Round2OfJson, RefusesWhatIsNotANumber) {
  for (const json::value& v : {json::value(nullptr), json::value("1.5"), json::value(true),
                               json::value(json::array{1.5}), json::value(json::object{})}) {
    EXPECT_THROW(round2(v), std::invalid_argument) << json::to_string(v.kind());
  }
}

// NaN becomes JSON null; finite numbers are rounded, 185.126 to 185.13, and infinities stay
// doubles.
TEST(SafeValue, GivesNullForNaNAndRoundedNumbersOtherwise) {
  EXPECT_TRUE(safe_value(kNaN).is_null());
  const json::value rounded = safe_value(185.126);
  ASSERT_TRUE(rounded.is_double());
  EXPECT_EQ(rounded.get_double(), 185.13);
  const json::value infinite = safe_value(-kInf);
  ASSERT_TRUE(infinite.is_double());
  EXPECT_EQ(infinite.get_double(), -kInf);
}

struct TextCase {
  double x;
  const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.expected; }

class ShortestDoubleText : public testing::TestWithParam<TextCase> {};

TEST_P(ShortestDoubleText, PlainOrExponentByTheDecimalExponent) {
  EXPECT_EQ(shortest_double_text(GetParam().x), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShortestDoubleText,
    testing::Values(TextCase{2.5, "2.5"}, TextCase{500.0, "500.0"}, TextCase{1e16, "1e+16"},
                    TextCase{1e-05, "1e-05"}, TextCase{0.0001, "0.0001"},
                    TextCase{-0.0, "-0.0"}, TextCase{1e15, "1000000000000000.0"},
                    TextCase{1.5e-10, "1.5e-10"}, TextCase{1e-100, "1e-100"},
                    TextCase{-123.25, "-123.25"}));

// NaN and infinity have no text here and throw.
TEST(ShortestDoubleText, RefusesNaNAndInfinity) {
  EXPECT_THROW(shortest_double_text(kNaN), std::invalid_argument);
  EXPECT_THROW(shortest_double_text(kInf), std::invalid_argument);
}

}  // namespace
