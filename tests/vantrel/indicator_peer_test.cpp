// The package's indicators against the technicalindicators package (npm) on the
// same seeded series. The reference values come from indicator_reference.js,
// run with node when the test starts.
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "vantrel/indicators.hpp"

namespace json = boost::json;
namespace ind = vantrel::indicators;

namespace {

// Puts quotes around both paths so they can contain spaces, runs the script through a pipe, reads
// its whole stdout in 64 KiB chunks until fread returns 0, and parses the text as a single JSON
// array.
json::array reference_values() {
  const std::string command = std::string("\"") + NODE_EXECUTABLE + "\" \"" + REFERENCE_SCRIPT + "\"";
  // The pclose deleter closes the pipe on every way out, including when json::parse or as_array
  // throws; a null popen result becomes a runtime_error instead.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  return json::parse(text).as_array();
}

// Reads each JSON number as a double, so integer values from the script are accepted too.
ind::Series column(const json::value& v) {
  ind::Series out;
  for (const auto& x : v.as_array()) out.push_back(x.to_number<double>());
  return out;
}

// The peer leaves out the warm-up; ours marks it NaN. Both must start at the
// same bar and agree on every value from there.
void expect_same(const ind::Series& ours, const ind::Series& theirs, double tolerance, const char* name) {
  // Only the count of defined values is compared. Aligning the peer's values to the tail then
  // requires our NaNs to be leading, e.g. 100 bars of SMA(10) give 9 NaNs, 91 values, offset 9.
  const auto defined = static_cast<std::size_t>(std::count_if(ours.begin(), ours.end(), [](double x) { return !std::isnan(x); }));
  ASSERT_EQ(defined, theirs.size()) << name << ": first defined bar differs";
  // An empty peer series would make the loop below check nothing.
  ASSERT_GT(theirs.size(), 0u) << name;
  const std::size_t offset = ours.size() - theirs.size();
  for (std::size_t i = 0; i < theirs.size(); ++i)
    ASSERT_NEAR(ours[offset + i], theirs[i], tolerance) << name << " at bar " << offset + i;
}

class MatchesTechnicalIndicators : public testing::Test {
 protected:
  // The reference is parsed once for the whole suite, so node runs only once; the array lives on
  // the heap until TearDownTestSuite.
  static void SetUpTestSuite() { series_ = new json::array(reference_values()); }
  static void TearDownTestSuite() { delete series_; }
  static json::array* series_;
};
json::array* MatchesTechnicalIndicators::series_ = nullptr;

TEST_F(MatchesTechnicalIndicators, AllIndicators) {
  // The script is expected to emit exactly three seeded series.
  ASSERT_EQ(series_->size(), 3u);
  for (const auto& s : *series_) {
    SCOPED_TRACE("seed " + std::to_string(s.at("seed").to_number<int>()));
    const auto close = column(s.at("close")), high = column(s.at("high")), low = column(s.at("low"));
    expect_same(ind::sma(close, 10), column(s.at("sma_10")), 1e-9, "SMA(10)");
    expect_same(ind::ema(close, 12), column(s.at("ema_12")), 1e-9, "EMA(12)");
    // The peer rounds RSI to two decimals.
    expect_same(ind::rsi(close, 14), column(s.at("rsi_14")), 0.005 + 1e-9, "RSI(14)");
    expect_same(ind::atr(high, low, close, 14), column(s.at("atr_14")), 1e-9, "ATR(14)");
    const auto macd = ind::macd(close, 12, 26, 9);
    expect_same(macd.line, column(s.at("macd_line")), 1e-9, "MACD line");
    expect_same(macd.signal, column(s.at("macd_signal")), 1e-9, "MACD signal");
    const auto bands = ind::bollinger(close, 20, 2);
    expect_same(bands.upper, column(s.at("bb_upper")), 1e-8, "Bollinger upper");
    expect_same(bands.middle, column(s.at("bb_middle")), 1e-9, "Bollinger middle");
    expect_same(bands.lower, column(s.at("bb_lower")), 1e-8, "Bollinger lower");
  }
}

// The breakout levels have no counterpart there; a direct scan is the reference.
TEST(BreakoutLevels, MatchADirectScan) {
  ind::Series values;
  // Mixing two waves gives a series that keeps turning, so the running maximum and minimum of a
  // window keep changing.
  for (int i = 0; i < 300; ++i) values.push_back(std::sin(i * 0.37) * 10 + std::cos(i * 0.05) * 5);
  for (int period : {1, 3, 20}) {
    const auto highs = ind::highest_before(values, period);
    const auto lows = ind::lowest_before(values, period);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Before bar period there are fewer than period earlier bars, so both levels must be NaN.
      if (i < static_cast<std::size_t>(period)) {
        EXPECT_TRUE(std::isnan(highs[i]) && std::isnan(lows[i])) << i;
        continue;
      }
      // The window is [i - period, i) and leaves bar i out: for period 3 at bar 5 it holds bars 2,
      // 3 and 4.
      const auto begin = values.begin() + static_cast<std::ptrdiff_t>(i) - period;
      const auto end = values.begin() + static_cast<std::ptrdiff_t>(i);
      EXPECT_EQ(highs[i], *std::max_element(begin, end)) << "period " << period << " bar " << i;
      EXPECT_EQ(lows[i], *std::min_element(begin, end)) << "period " << period << " bar " << i;
    }
  }
}

}  // namespace
