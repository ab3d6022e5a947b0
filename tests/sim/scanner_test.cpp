// Scan codes rank the live market; filters drop what they exclude.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <string>
#include <vector>

#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/scanner.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {
namespace {

// Every request uses the STK instrument and the STK.US.MAJOR location; only
// RowCountLocationAndRefusals changes them, to check that another location yields no rows.
ScanRequest scan(std::string code, std::vector<std::pair<std::string, std::string>> filters = {}) {
  ScanRequest r;
  r.instrument = "STK";
  r.locationCode = "STK.US.MAJOR";
  r.scanCode = std::move(code);
  r.filters = std::move(filters);
  return r;
}

class Scans : public ::testing::Test {
 protected:
  // The market is built over the fixture's own universe and stepped twenty times before any test
  // runs, so scans rank quotes that have already moved.
  Scans() : market(universe, 21, date::sys_days{date::year{2026} / 12 / 16} + std::chrono::hours(15)) {
    for (int i = 0; i < 20; ++i) market.step();
  }
  Universe universe;
  LiveMarket market;
};

// Pairs a scan code with the measure it should rank by; the test recomputes that measure for each
// returned row.
struct OrderCase {
  const char* code;
  double (*score)(const Instrument&, const Quote&);
};

TEST_F(Scans, EachCodeRanksByItsMeasureBestFirst) {
  const OrderCase cases[] = {
      {"TOP_PERC_GAIN", [](const Instrument&, const Quote& q) { return q.changePercent(); }},
      {"TOP_PERC_LOSE", [](const Instrument&, const Quote& q) { return -q.changePercent(); }},
      {"MOST_ACTIVE", [](const Instrument&, const Quote& q) { return q.volume; }},
      {"HOT_BY_VOLUME", [](const Instrument& i, const Quote& q) { return q.volume / i.avgVolume; }},
      {"HOT_BY_TRADES", [](const Instrument&, const Quote& q) { return q.volume / (50.0 + q.last); }},
  };
  // Rows must come in non-increasing score, and ties pass because the check is EXPECT_GE:
  // MOST_ACTIVE volumes of 9e6, 7e6, 7e6 are accepted. For HOT_BY_TRADES, a stock at 150 with
  // volume 2e6 scores 2e6 / (50 + 150) = 10000.
  for (const auto& c : cases) {
    const auto rows = run_scan(universe, market, scan(c.code));
    // ASSERT ends the test here, because an ordering check over one or two rows would prove almost
    // nothing.
    ASSERT_GT(rows.size(), 10u) << c.code;
    for (std::size_t k = 1; k < rows.size(); ++k)
      EXPECT_GE(c.score(*rows[k - 1], market.quote(rows[k - 1]->conId)),
                c.score(*rows[k], market.quote(rows[k]->conId)))
          << c.code << " row " << k;
    for (const auto* i : rows) EXPECT_EQ(i->secType, "STK");
  }
}

TEST_F(Scans, GainersAndLosersAreMirrorImages) {
  const auto gainers = run_scan(universe, market, scan("TOP_PERC_GAIN"));
  auto losers = run_scan(universe, market, scan("TOP_PERC_LOSE"));
  // The two vectors hold instrument pointers, so after reversing the losers they must match the
  // gainers element for element, ties included.
  std::reverse(losers.begin(), losers.end());
  EXPECT_EQ(gainers, losers);
}

// A filter set plus a predicate that states by hand which stocks should survive it.
struct FilterCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> filters;
  bool (*keeps)(const Instrument&, const Quote&);
};

// Reuses the Scans fixture, so each filter case scans the same stepped market.
class ScanFilters : public Scans, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(ScanFilters, KeepExactlyTheRowsThatPass) {
  const auto& c = GetParam();
  // MOST_ACTIVE only supplies a base ranking here; the test checks membership, not order.
  const auto rows = run_scan(universe, market, scan("MOST_ACTIVE", c.filters));
  std::size_t expected = 0;
  // Counts the survivors straight from the universe. Equal counts, together with every row passing
  // the predicate, mean the scan returned exactly the stocks the predicate keeps.
  for (const auto& i : universe.instruments())
    if (i.secType == "STK" && c.keeps(i, market.quote(i.conId))) ++expected;
  EXPECT_EQ(rows.size(), expected);
  // The bounds stop a case from passing when its filter keeps nothing, or keeps nearly everything
  // and so barely filters.
  EXPECT_GT(expected, 0u);
  EXPECT_LT(expected, 18u);
  for (const auto* i : rows) EXPECT_TRUE(c.keeps(*i, market.quote(i->conId))) << i->symbol;
}

// Filter values arrive as text, so "1e12" in scientific notation and "100.5" as a decimal must
// both parse. Each predicate uses a strict greater-than, matching the "Above" tags. The name
// generator turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Scanner, ScanFilters,
    ::testing::Values(
        FilterCase{"PriceAbove", {{"priceAbove", "300"}}, [](const Instrument&, const Quote& q) { return q.last > 300; }},
        FilterCase{"MarketCapAboveInDollars", {{"usdMarketCapAbove", "1e12"}},
                   [](const Instrument& i, const Quote&) { return i.marketCap > 1e12; }},
        FilterCase{"AverageVolumeAbove", {{"avgVolumeAbove", "40000000"}},
                   [](const Instrument& i, const Quote&) { return i.avgVolume > 4e7; }},
        FilterCase{"AllThreeTogether",
                   {{"usdMarketCapAbove", "100000000000"}, {"avgVolumeAbove", "10000000"}, {"priceAbove", "100.5"}},
                   [](const Instrument& i, const Quote& q) {
                     // A stock is kept only when all three thresholds hold at once, so combined
                     // filters narrow the result rather than widen it.
                     return i.marketCap > 1e11 && i.avgVolume > 1e7 && q.last > 100.5;
                   }},
        FilterCase{"UnknownTagsAreIgnored", {{"couponRateAbove", "3"}, {"priceAbove", "50"}},
                   [](const Instrument&, const Quote& q) { return q.last > 50; }}),
    [](const auto& info) { return std::string(info.param.name); });

// numberOfRows caps the result at three. A European location yields no rows rather than an error.
// An unknown scan code and an unparsable filter value are both refused with code 321.
TEST_F(Scans, RowCountLocationAndRefusals) {
  auto three = scan("TOP_PERC_GAIN");
  three.numberOfRows = 3;
  EXPECT_EQ(run_scan(universe, market, three).size(), 3u);

  auto europe = scan("TOP_PERC_GAIN");
  europe.locationCode = "STK.EU";
  europe.instrument = "STOCK.EU";
  EXPECT_TRUE(run_scan(universe, market, europe).empty());

  // FAIL is reached only when no exception is thrown; an exception of any type other than
  // ScanError escapes the catch and fails the test as well.
  try {
    run_scan(universe, market, scan("TOP_GAINERS"));
    FAIL() << "unknown scan code accepted";
  } catch (const ScanError& e) {
    EXPECT_EQ(e.code, 321);
  }
  try {
    run_scan(universe, market, scan("MOST_ACTIVE", {{"priceAbove", "ten"}}));
    FAIL() << "unreadable filter value accepted";
  } catch (const ScanError& e) {
    EXPECT_EQ(e.code, 321);
  }
}

}  // namespace
}  // namespace sim
