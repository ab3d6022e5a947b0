// Positions, cash and profit after fills.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <map>

#include "tws-sim/account/ledger.hpp"
#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {
namespace {

// Wednesday 16 December 2026, 10:00 in New York.
const std::chrono::sys_seconds kSessionStart = date::sys_days{date::year{2026} / 12 / 16} + std::chrono::hours(15);

// One fill fed to apply_fill, in order; the cases below sell by giving a negative quantity.
struct Trade {
  double quantity;  // signed
  double price;
};

// Expected state after all trades, from a ledger that starts with 10000 cash. For example, buying
// 10 at 100 and then 30 at 120 costs 1000 + 3600 = 4600, so the average cost is 4600 / 40 = 115
// and the cash is 10000 - 4600 = 5400.
struct LedgerCase {
  const char* name;
  std::vector<Trade> trades;
  double quantity;
  double avgCost;
  double realized;
  double cash;
};

class LedgerFills : public ::testing::TestWithParam<LedgerCase> {};

// Each case replays its trades on MSFT through apply_fill and then checks the one position and the
// ledger totals.
TEST_P(LedgerFills, PositionAverageCostAndRealizedProfit) {
  const auto& c = GetParam();
  Universe universe;
  Ledger ledger("DU1", 10000.0);
  const auto* stock = universe.by_symbol("MSFT");
  for (const auto& t : c.trades) ledger.apply_fill(*stock, t.quantity, t.price);
  // Looked up by conId. ShortCoveredAtALoss expects a position entry with quantity 0 and cost 0
  // after it closes, so this must not be null.
  const auto* p = ledger.position(stock->conId);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->quantity, c.quantity);
  EXPECT_DOUBLE_EQ(p->avgCost, c.avgCost);
  EXPECT_DOUBLE_EQ(ledger.realized_pnl(), c.realized);
  EXPECT_DOUBLE_EQ(ledger.cash(), c.cash);
}

// Traces: selling 4 of 10 bought at 100 for 110 realizes 4 × 10 = 40 and leaves the cost at 100,
// with cash 9000 + 440. Shorting 5 at 50 and covering at 60 loses 5 × 10. Selling 15 at 90 against
// 10 long at 100 closes 10 for -100 and opens -5 at 90, with cash 9000 + 1350 = 10350.
INSTANTIATE_TEST_SUITE_P(
    Account, LedgerFills,
    ::testing::Values(LedgerCase{"BuyTwiceAveragesTheCost", {{10, 100}, {30, 120}}, 40, 115, 0, 5400},
                      LedgerCase{"PartialSaleRealizesTheClosedPart", {{10, 100}, {-4, 110}}, 6, 100, 40, 9440},
                      LedgerCase{"ShortCoveredAtALoss", {{-5, 50}, {5, 60}}, 0, 0, -50, 9950},
                      LedgerCase{"ReversalOpensAtTheFillPrice", {{10, 100}, {-15, 90}}, -5, 90, -100, 10350}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerOptions, ContractsCountWithTheirMultiplier) {
  Universe universe;
  Ledger ledger("DU1", 10000.0);
  ContractQuery q;
  q.symbol = "AAPL", q.secType = "OPT", q.strike = 200, q.right = "C";
  // at(0) takes the first contract that completes the query and throws if nothing matches.
  const auto* option = universe.complete(q).at(0);
  // The expected numbers imply a multiplier of 100: the cost per contract is 3.5 × 100 = 350, and
  // two contracts take 700 from cash.
  ledger.apply_fill(*option, 2, 3.5);
  EXPECT_DOUBLE_EQ(ledger.position(option->conId)->avgCost, 350.0);
  EXPECT_DOUBLE_EQ(ledger.cash(), 10000.0 - 700.0);
}

// KO is priced at 60 before the buy of 100 at 55. Cash is 10000 - 5500 = 4500, the gross value is
// 100 × 60 = 6000, net liquidation is 4500 + 6000 = 10500 and unrealized profit is 100 × (60 - 55)
// = 500. Every value is a string with two decimals.
TEST(LedgerSummary, ValuesFollowTheMarketAndTheRequestedTags) {
  Universe universe;
  LiveMarket market(universe, 3, kSessionStart);
  Ledger ledger("DU1", 10000.0);
  const auto* stock = universe.by_symbol("KO");
  market.set_last(stock->conId, 60.0);
  ledger.apply_fill(*stock, 100, 55.0);
  std::map<std::string, std::string> values;
  for (const auto& v : ledger.summary(market)) values[v.tag] = v.value;
  EXPECT_EQ(values["TotalCashValue"], "4500.00");
  EXPECT_EQ(values["NetLiquidation"], "10500.00");
  EXPECT_EQ(values["GrossPositionValue"], "6000.00");
  EXPECT_EQ(values["UnrealizedPnL"], "500.00");
  EXPECT_EQ(values["RealizedPnL"], "0.00");

  // Tags are matched against a comma-separated list. The checks also expect "All" and a "$LEDGER"
  // group to admit tags they do not name.
  EXPECT_TRUE(summary_tag_requested("NetLiquidation,UnrealizedPnL", "UnrealizedPnL"));
  EXPECT_FALSE(summary_tag_requested("NetLiquidation,UnrealizedPnL", "RealizedPnL"));
  EXPECT_TRUE(summary_tag_requested("All", "RealizedPnL"));
  EXPECT_TRUE(summary_tag_requested("$LEDGER:USD", "Cushion"));
}

TEST(LedgerPnl, DailyUnrealizedAndRealizedAgreeWithTheSummary) {
  Universe universe;
  LiveMarket market(universe, 3, kSessionStart);
  Ledger ledger("DU1", 10000.0);
  const auto* held = universe.by_symbol("KO");
  const auto* traded = universe.by_symbol("F");
  // The holding is seeded before start_session. Its daily profit is then measured from the
  // previous close, while its unrealized profit is measured from the cost of 50.
  ledger.open_position(*held, 100, 50.0);
  ledger.start_session(market);
  const double close = market.quote(held->conId).close;
  market.set_last(held->conId, close + 2.0);
  market.set_last(traded->conId, 10.0);
  ledger.apply_fill(*traded, 50, 10.0);
  market.set_last(traded->conId, 11.0);
  // apply_fill returns the profit this fill realizes: 20 × (11 - 10) = 20.
  EXPECT_DOUBLE_EQ(ledger.apply_fill(*traded, -20, 11.0), 20.0);
  market.set_last(traded->conId, 12.0);

  const auto pnl = ledger.pnl(market);
  // Held: 2.00 above the close; traded today: 20 realized, 30 left 2.00 above cost.
  EXPECT_NEAR(pnl.daily, 100 * 2.0 + 20.0 + 30 * 2.0, 1e-9);
  EXPECT_NEAR(pnl.unrealized, 100 * (close + 2.0 - 50.0) + 30 * 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(pnl.realized, 20.0);
  std::map<std::string, std::string> values;
  for (const auto& v : ledger.summary(market)) values[v.tag] = v.value;
  // Summary values are rounded to cents, so they match the unrounded P&L only to within half a
  // cent.
  EXPECT_NEAR(std::stod(values["UnrealizedPnL"]), pnl.unrealized, 0.005);
  EXPECT_NEAR(std::stod(values["RealizedPnL"]), pnl.realized, 0.005);

  // The 30 shares left are valued at the last price: 30 × 12 = 360, and 30 × (12 - 10) = 60 above
  // their cost.
  const auto row = ledger.value(*ledger.position(traded->conId), market);
  EXPECT_DOUBLE_EQ(row.marketPrice, 12.0);
  EXPECT_DOUBLE_EQ(row.marketValue, 360.0);
  EXPECT_DOUBLE_EQ(row.unrealized, 60.0);
  EXPECT_DOUBLE_EQ(ledger.position(traded->conId)->realized, 20.0);
}

}  // namespace
}  // namespace sim
