// Contract completion, symbol search and the company reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tws-sim/market/fundamentals.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {
namespace {

// An empty firstLocalSymbol goes with a zero count; the symbol is never compared in that case.
struct CompleteCase {
  const char* name;
  ContractQuery query;
  std::size_t count;
  std::string firstLocalSymbol;  // "" when none is expected
};

// Defaults to SMART routing and USD; cases override the exchange or currency to test rejection.
ContractQuery query(std::string symbol, std::string secType, std::string exchange = "SMART",
                    std::string currency = "USD") {
  ContractQuery q;
  q.symbol = std::move(symbol);
  q.secType = std::move(secType);
  q.exchange = std::move(exchange);
  q.currency = std::move(currency);
  return q;
}

// Local symbols follow the OCC layout: the root padded to six characters, yymmdd, the right, then
// the strike times 1000 in eight digits, so strike 180 gives 00180000.
ContractQuery option(double strike, std::string right, std::string expiry = "20270115") {
  auto q = query("AAPL", "OPT");
  q.strike = strike;
  q.right = std::move(right);
  q.lastTradeDateOrContractMonth = std::move(expiry);
  return q;
}

// Futures default to CME. The month may be yyyymm or a full yyyymmdd date; an empty month matches
// every ES contract.
ContractQuery future(std::string month, std::string exchange = "CME") {
  auto q = query("ES", "FUT", std::move(exchange));
  q.lastTradeDateOrContractMonth = std::move(month);
  return q;
}

class Completion : public ::testing::TestWithParam<CompleteCase> {};

// ASSERT_EQ stops the test before front() is read when the count is wrong, including when nothing
// was found.
TEST_P(Completion, FindsTheContractsTheDescriptionFits) {
  const auto& c = GetParam();
  Universe universe;
  const auto found = universe.complete(c.query);
  ASSERT_EQ(found.size(), c.count);
  if (!found.empty()) {
    EXPECT_EQ(found.front()->localSymbol, c.firstLocalSymbol);
  }
}

// Symbols match regardless of case. A stock completes on SMART or its primary exchange but not on
// another exchange. "BRK.B" is not completed although symbol search accepts it. "PUT" is read as
// P. An empty strike and right (WholeExpiry) return the whole expiry, 18 contracts, first the 150
// call. ESH7 and ESM7 are the March and June 2027 contracts.
INSTANTIATE_TEST_SUITE_P(
    Market, Completion,
    ::testing::Values(CompleteCase{"StockOnSmart", query("AAPL", "STK"), 1, "AAPL"},
                      CompleteCase{"LowerCaseSymbol", query("msft", "STK"), 1, "MSFT"},
                      CompleteCase{"StockOnItsPrimaryExchange", query("KO", "STK", "NYSE"), 1, "KO"},
                      CompleteCase{"StockOnAnotherExchange", query("KO", "STK", "NASDAQ"), 0, ""},
                      CompleteCase{"OtherCurrency", query("AAPL", "STK", "SMART", "EUR"), 0, ""},
                      CompleteCase{"DottedSymbolIsNotCompleted", query("BRK.B", "STK"), 0, ""},
                      CompleteCase{"SpacedSymbol", query("BRK B", "STK"), 1, "BRK B"},
                      CompleteCase{"UnknownSymbol", query("ZZZZ", "STK"), 0, ""},
                      CompleteCase{"OneOption", option(180, "C"), 1, "AAPL  270115C00180000"},
                      CompleteCase{"RightSpelledOut", option(180, "PUT"), 1, "AAPL  270115P00180000"},
                      CompleteCase{"StrikeOffTheChain", option(185, "C"), 0, ""},
                      CompleteCase{"WholeExpiry", option(0, ""), 18, "AAPL  270115C00150000"},
                      CompleteCase{"FutureByMonth", future("202703"), 1, "ESH7"},
                      CompleteCase{"FutureByDay", future("20270618"), 1, "ESM7"},
                      CompleteCase{"FutureOnSmart", future("202703", "SMART"), 1, "ESH7"},
                      CompleteCase{"EveryFuture", future(""), 2, "ESH7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the leading symbols are checked, in order; anything after them may vary.
struct SearchCase {
  const char* name;
  std::string pattern;
  std::vector<std::string> leading;  // the first symbols, in order
};

class SymbolSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SymbolSearch, RanksExactThenPrefixThenNames) {
  const auto& c = GetParam();
  Universe universe;
  const auto found = universe.matching_symbols(c.pattern);
  // ASSERT stops the test before indexing past the end when fewer matches arrived than the case
  // lists.
  ASSERT_GE(found.size(), c.leading.size());
  for (std::size_t i = 0; i < c.leading.size(); ++i) EXPECT_EQ(found[i]->symbol, c.leading[i]) << i;
  // Search returns stocks only, never options or futures, even though the universe holds them.
  for (const auto* i : found) EXPECT_EQ(i->secType, "STK");
}

// "BRK.B" and "brk/b" both find "BRK B", so dots and slashes stand for the space and case is
// ignored. An exact symbol ranks first, then symbol prefixes (AMZN before AMD for "AM"), then
// company-name matches such as "micro".
INSTANTIATE_TEST_SUITE_P(Market, SymbolSearch,
                         ::testing::Values(SearchCase{"DotFindsTheSpacedClass", "BRK.B", {"BRK B"}},
                                           SearchCase{"SlashFindsItToo", "brk/b", {"BRK B"}},
                                           SearchCase{"ExactBeforePrefix", "AMD", {"AMD"}},
                                           SearchCase{"PrefixBeforeName", "AM", {"AMZN", "AMD"}},
                                           SearchCase{"CompanyName", "micro", {"MSFT", "AMD"}},
                                           SearchCase{"NothingFits", "QQQQQ", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Spaces and dots alone leave nothing to match, so the search returns no rows rather than every
// stock.
TEST(SymbolSearchLimits, EmptyPatternFindsNothing) {
  Universe universe;
  EXPECT_TRUE(universe.matching_symbols("  .. ").empty());
}

// The report must contain the snapshot root and the company name, and a second call must give the
// same text. A fund such as SPY gets an empty string.
TEST(FundamentalsReport, CompanyReportForStocksEmptyForTheFund) {
  Universe universe;
  const auto report = snapshot_report(*universe.by_symbol("AAPL"), 1);
  EXPECT_NE(report.find("<ReportSnapshot"), std::string::npos);
  EXPECT_NE(report.find("<CoID Type=\"CompanyName\">APPLE INC</CoID>"), std::string::npos);
  EXPECT_EQ(report, snapshot_report(*universe.by_symbol("AAPL"), 1));
  EXPECT_EQ(snapshot_report(*universe.by_symbol("SPY"), 1), "");
}

}  // namespace
}  // namespace sim
