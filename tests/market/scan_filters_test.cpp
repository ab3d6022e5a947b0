// The scan filters the broker receives: which members become filters, in which
// order, and the text each value travels as.
#include <gtest/gtest.h>

#include "agent/market/scan_subscription.hpp"
#include "agent/market/scanner.hpp"
#include "fake_broker.hpp"
#include "handler_runs.hpp"

namespace market_tests {
namespace {

// Joins the filters in the order sent as "tag=value", with "; " between pairs. For example,
// priceAbove=1 and avgVolumeAbove=2 give "priceAbove=1; avgVolumeAbove=2", and no filters give "",
// which is what the cases below expect when nothing is sent.
std::string joined(const std::vector<broker::TagValue>& filters) {
  std::string out;
  for (const auto& [tag, value] : filters) out += (out.empty() ? "" : "; ") + tag + "=" + value;
  return out;
}

struct FilterCase {
  const char* payload;
  // "" means the request carried no filter at all.
  const char* sent;  // the filters as "tag=value; ..." in the order sent
};

class ScanFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ScanFilters, ReachTheBrokerInOrderWithTheirTexts) {
  testing_support::FakeBroker ib;
  boost::json::value payload = json(GetParam().payload);
  // Zero rows are taken, so every case ends at once with an empty data array and no per-row pause,
  // and the payloads need not state the count.
  payload.as_object()["num_results"] = 0;

  ::testing::internal::CaptureStdout();
  // The scanner prints its chosen codes to standard output, so that line is captured and dropped
  // here.
  const Outcome outcome = run_one(market::run_scanner(ib, payload));
  ::testing::internal::GetCapturedStdout();

  // The reply is checked first, so a payload that fails shows its failure text instead of a
  // confusing filter mismatch.
  ASSERT_EQ(outcome.text(), R"({"type": "scanner", "data": []})");
  ASSERT_EQ(ib.scanner_requests.size(), 1u);
  // The second half of each recorded scanner request is the filter list.
  EXPECT_EQ(joined(ib.scanner_requests[0].second), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScanFilters,
    ::testing::Values(
        FilterCase{"{}", ""},
        FilterCase{R"({"market_cap_above": 0, "avg_volume_above": 0.0, "price_above": false})", ""},
        FilterCase{R"({"market_cap_above": "", "avg_volume_above": [], "price_above": {}})", ""},
        FilterCase{R"({"market_cap_above": null, "price_above": null})", ""},
        FilterCase{R"({"price_above": 5})", "priceAbove=5"},
        FilterCase{R"({"price_above": 2.5})", "priceAbove=2.5"},
        FilterCase{R"({"price_above": 500.0})", "priceAbove=500.0"},
        FilterCase{R"({"price_above": "10"})", "priceAbove=10"},
        FilterCase{R"({"price_above": " 10.50 "})", "priceAbove= 10.50 "},
        FilterCase{R"({"price_above": -3})", "priceAbove=-3"},
        FilterCase{R"({"price_above": 0.1})", "priceAbove=0.1"},
        FilterCase{R"({"price_above": 5e0})", "priceAbove=5.0"},
        FilterCase{R"({"market_cap_above": 1e16})", "usdMarketCapAbove=1e+16"},
        FilterCase{R"({"market_cap_above": 9999999999999998.0})", "usdMarketCapAbove=9999999999999998.0"},
        FilterCase{R"({"market_cap_above": 2.5e20})", "usdMarketCapAbove=2.5e+20"},
        FilterCase{R"({"market_cap_above": 12345678901234567890})", "usdMarketCapAbove=12345678901234567890"},
        FilterCase{R"({"market_cap_above": -9223372036854775808})", "usdMarketCapAbove=-9223372036854775808"},
        FilterCase{R"({"price_above": 0.0001})", "priceAbove=0.0001"},
        FilterCase{R"({"price_above": 0.00001})", "priceAbove=1e-05"},
        FilterCase{R"({"price_above": -1.5e-7})", "priceAbove=-1.5e-07"},
        FilterCase{R"({"price_above": NaN})", "priceAbove=nan"},
        FilterCase{R"({"price_above": Infinity})", "priceAbove=inf"},
        FilterCase{R"({"price_above": -Infinity})", "priceAbove=-inf"},
        FilterCase{R"({"price_above": 1, "avg_volume_above": 2, "market_cap_above": 3})",
                   "usdMarketCapAbove=3; avgVolumeAbove=2; priceAbove=1"},
        FilterCase{R"({"avg_volume_above": 1000000, "price_above": 0})", "avgVolumeAbove=1000000"},
        // Read but without effect: the broker has these filters, the request does not send them.
        FilterCase{R"({"market_cap_below": 5, "price_below": 7, "price_above": 1})", "priceAbove=1"}));

// Unlike false, [] and {}, which are dropped as empty, true, a non-empty array and a non-empty
// object stop the request. The scan is never sent to the broker.
TEST(ScanFilters, RefuseValuesThatAreNeitherNumberNorText) {
  for (const char* payload : {R"({"price_above": true})", R"({"market_cap_above": [1e9]})",
                              R"({"avg_volume_above": {"min": 5}})"}) {
    testing_support::FakeBroker ib;
    const boost::json::value request = json(payload);
    ::testing::internal::CaptureStdout();
    const Outcome outcome = run_one(market::run_scanner(ib, request));
    ::testing::internal::GetCapturedStdout();
    // An empty reply means the run ended with a failure text instead.
    EXPECT_FALSE(outcome.reply) << payload;
    EXPECT_NE(outcome.failure.find(": expected a number or a text, got "), std::string::npos) << outcome.failure;
    EXPECT_TRUE(ib.scanner_requests.empty()) << payload;
  }
}

// This calls the text conversion directly, because a request would drop -0.0 as zero before it
// reached the text.
TEST(FilterValueText, NegativeZeroKeepsItsSign) {
  // Zero counts as empty in a request, but the text itself must not lose the sign.
  EXPECT_EQ(market::filter_value_text(-0.0, "price_above"), "-0.0");
  // 1e22 is past the point where doubles switch to exponent form, as 1e16 did in a request above.
  EXPECT_EQ(market::filter_value_text(1e22, "price_above"), "1e+22");
  // Fractional digits are kept in full when the value is below that point.
  EXPECT_EQ(market::filter_value_text(123456789.125, "price_above"), "123456789.125");
}

}  // namespace
}  // namespace market_tests
