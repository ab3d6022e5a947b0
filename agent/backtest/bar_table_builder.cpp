/*
 * Turns the "data" rows of a historical reply into a vantrel::BarTable. Each row's "date" text is
 * read back as an instant by vantrel::parse_bar_time, and its open, high, low, close and volume
 * are read as doubles by number_member. Rows are appended in order into a table reserved once to
 * the row count.
 */
#include "agent/backtest/bar_table_builder.hpp"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>
#include <string>

#include "agent/runtime/payload.hpp"

namespace backtest {

namespace json = boost::json;

namespace {

// Accepts any JSON number kind, so an integer volume of 1200 and a double close of 101.5 both come
// out as doubles, while a text "101.5" throws.
double number_member(const json::value& row, const char* name) {
  const json::value& v = runtime::member(row, name);
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  if (v.is_double()) return v.get_double();
  throw std::runtime_error(std::string("bar member '") + name + "' is not a number");
}

}  // namespace

vantrel::BarTable bar_table_from_rows(const json::value& rows) {
  const json::array& list = rows.as_array();
  vantrel::BarTable table;
  table.reserve(list.size());
  for (const json::value& row : list) {
    const json::value& date = runtime::member(row, "date");
    if (!date.is_string()) throw vantrel::BarTimeError("bar date is not a text: " + json::serialize(date));
    table.append(vantrel::parse_bar_time(date.get_string()), number_member(row, "open"), number_member(row, "high"),
                 number_member(row, "low"), number_member(row, "close"), number_member(row, "volume"));
  }
  return table;
}

}  // namespace backtest
