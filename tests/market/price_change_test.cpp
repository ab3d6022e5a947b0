// The change of a scan row against the previous close, in percent.
#include <gtest/gtest.h>

#include <limits>

#include "agent/market/scanner.hpp"
#include "agent/runtime/json_text.hpp"

namespace market_tests {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct ChangeCase {
  double last;
  double close;
  const char* percent;  // as the JSON writer shows it
};

class ChangePercent : public ::testing::TestWithParam<ChangeCase> {};

// Null when close is zero or negative, when last is zero of either sign, or when either is NaN; a
// negative last still gives a number, as -5 against 100 gives -105.0.
TEST_P(ChangePercent, IsRoundedOrNull) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(runtime::write_json(market::change_percent(c.last, c.close)), c.percent)
      << "last " << c.last << ", close " << c.close;
}

// 99.999 against 100 gives -0.001 percent, which rounds to -0.0 with its sign kept; 100.125 gives
// exactly 0.125, which rounds half to even, to 0.12.
INSTANTIATE_TEST_SUITE_P(Prices, ChangePercent,
                         ::testing::Values(ChangeCase{101.234, 100, "1.23"}, ChangeCase{110, 100, "10.0"},
                                           ChangeCase{90, 100, "-10.0"}, ChangeCase{99.999, 100, "-0.0"},
                                           ChangeCase{100.001, 100, "0.0"}, ChangeCase{100, 100, "0.0"},
                                           // (last - close) / close * 100, in that order: 0.125 exactly
                                           ChangeCase{100.125, 100, "0.12"}, ChangeCase{0.5, 0.25, "100.0"},
                                           ChangeCase{5, 0, "null"}, ChangeCase{5, -0.0, "null"},
                                           ChangeCase{5, -2, "null"}, ChangeCase{0, 100, "null"},
                                           ChangeCase{-0.0, 100, "null"}, ChangeCase{nan, 100, "null"},
                                           ChangeCase{5, nan, "null"}, ChangeCase{nan, nan, "null"},
                                           ChangeCase{-5, 100, "-105.0"}));

}  // namespace
}  // namespace market_tests
