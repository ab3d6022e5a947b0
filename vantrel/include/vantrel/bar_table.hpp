#pragma once
// The bars a backtest runs over: a time index and the five price columns.
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

using Instant = std::chrono::sys_seconds;

// One bar's time: the instant, plus how the broker wrote it, so that results
// show times in the exchange's own offset and daily bars as plain days.
struct BarTime {
  Instant instant{};
  std::chrono::minutes utc_offset{0};
  bool calendar_day = false;
};

struct BarTimeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (taken as UTC) and
// "YYYY-MM-DD HH:MM:SS+HH:MM" / "-HH:MM". Anything else throws BarTimeError.
BarTime parse_bar_time(std::string_view text);
// The inverse of parse_bar_time: a day as "YYYY-MM-DD", a time in its own offset.
std::string format_bar_time(const BarTime& time);
// The calendar day the bar belongs to, in its own offset.
std::chrono::sys_days local_day(const BarTime& time);

// Column-wise bars. A table with bars has the index "date" and the columns
// open, high, low, close, volume in this order; an empty table has neither.
struct BarTable {
  std::string index_name;
  std::vector<BarTime> index;
  std::vector<std::string> columns;
  std::vector<double> open, high, low, close, volume;

  std::size_t size() const { return index.size(); }
  bool empty() const { return index.empty(); }

  void reserve(std::size_t rows);
  // Adds a row, giving the table its index and columns with the first one.
  void append(const BarTime& time, double o, double h, double l, double c, double v);
};

}  // namespace vantrel
