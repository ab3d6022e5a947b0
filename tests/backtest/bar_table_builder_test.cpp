// The bar table built from the rows of a historical reply.
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "agent/backtest/bar_table_builder.hpp"
#include "agent/runtime/payload.hpp"

namespace json = boost::json;

namespace {

// Columns come out in a fixed order with the index named "date". Values keep row order, including
// a zero volume and a volume at the top of the unsigned 64-bit range.
TEST(BarTableFromRows, KeepsOrderColumnsAndValues) {
  const auto table = backtest::bar_table_from_rows(json::parse(R"([
    {"date":"2024-03-08 15:30:00-05:00","open":1.5,"high":2.25,"low":1,"close":123.456,"volume":1200},
    {"date":"2024-03-11 09:30:00-04:00","open":2,"high":3,"low":1.75,"close":2.5,"volume":0},
    {"date":"2024-03-11 09:31:00-04:00","open":2.5,"high":2.5,"low":2.5,"close":2.5,"volume":18446744073709551615}])"));
  EXPECT_EQ(table.index_name, "date");
  EXPECT_EQ(table.columns, (std::vector<std::string>{"open", "high", "low", "close", "volume"}));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.open, (std::vector<double>{1.5, 2, 2.5}));
  EXPECT_EQ(table.high, (std::vector<double>{2.25, 3, 2.5}));
  EXPECT_EQ(table.low, (std::vector<double>{1, 1.75, 2.5}));
  EXPECT_EQ(table.close, (std::vector<double>{123.456, 2.5, 2.5}));
  EXPECT_EQ(table.volume[1], 0);
  // The largest unsigned 64-bit integer, compared as the double nearest to it.
  EXPECT_EQ(table.volume[2], 18446744073709551615.0);
  // Different offsets in one table: instants in UTC, each row's offset kept.
  EXPECT_EQ(table.index[0].instant.time_since_epoch().count(), 1709929800);
  EXPECT_EQ(table.index[1].instant.time_since_epoch().count(), 1710163800);
  // Offsets are kept in minutes: -05:00 is -300.
  EXPECT_EQ(table.index[0].utc_offset.count(), -300);
  EXPECT_EQ(table.index[1].utc_offset.count(), -240);
}

// Without rows even index_name stays empty, so an empty table carries no column or index names at
// all.
TEST(BarTableFromRows, EmptyListHasNoColumnsAndNoIndex) {
  const auto table = backtest::bar_table_from_rows(json::array{});
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(table.columns.empty());
  EXPECT_TRUE(table.index_name.empty());
}

// One refused input: the JSON text of the data member, and the reason printed when nothing is
// thrown.
struct BadRows {
  const char* rows;
  const char* why;
};

class RefusesRows : public testing::TestWithParam<BadRows> {};

// Any exception type passes; only the fact that the rows are refused is checked.
TEST_P(RefusesRows, Throws) {
  EXPECT_ANY_THROW(backtest::bar_table_from_rows(json::parse(GetParam().rows))) << GetParam().why;
}

// Each entry differs from a valid row in one way: the shape of data, a missing member, a wrong
// type, a null, an unreadable date or a row that is no object.
const BadRows bad_rows[] = {
    {R"({"date":"2024-01-02"})", "data is not a list"},
    {R"([{"open":1,"high":1,"low":1,"close":1,"volume":1}])", "no date"},
    {R"([{"date":"2024-01-02","open":1,"high":1,"low":1,"volume":1}])", "no close"},
    {R"([{"date":"2024-01-02","open":"1","high":1,"low":1,"close":1,"volume":1}])", "a price as text"},
    {R"([{"date":"2024-01-02","open":1,"high":1,"low":1,"close":1,"volume":null}])", "a null volume"},
    {R"([{"date":20240102,"open":1,"high":1,"low":1,"close":1,"volume":1}])", "a date as a number"},
    {R"([{"date":"Jan 2 2024","open":1,"high":1,"low":1,"close":1,"volume":1}])", "an unreadable date"},
    {R"([null])", "a row that is not an object"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RefusesRows, testing::ValuesIn(bad_rows));

}  // namespace
