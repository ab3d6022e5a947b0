// Lengths and holding times written in bars or in time, as a number of bars.
#include <cmath>
#include <string>

#include "prompt_words.hpp"

namespace vantrel::prompt {

namespace {

// Minutes in one intraday bar ("5 mins" is 5, "1 hour" is 60), or 0 for daily and longer bars.
double bar_minutes(const std::string& timeframe) {
  const std::size_t space = timeframe.find(' ');
  if (space == std::string::npos) return 0;
  const double count = std::stod(timeframe.substr(0, space));
  const std::string unit = timeframe.substr(space + 1);
  if (unit.rfind("sec", 0) == 0) return count / 60;
  if (unit.rfind("min", 0) == 0) return count;
  if (unit.rfind("hour", 0) == 0) return count * 60;
  return 0;
}

}  // namespace

bool is_length_unit(const std::string& unit) {
  return in(unit, {"bar", "bars", "period", "periods", "candle", "candles", "length", "session", "sessions", "day",
                   "days", "d", "week", "weeks", "wk", "wks", "w", "month", "months", "mo", "hour", "hours", "hr",
                   "hrs", "h", "minute", "minutes", "min", "mins"});
}

std::optional<int> bars_in(int count, const std::string& unit, const std::string& timeframe) {
  if (in(unit, {"bar", "bars", "period", "periods", "candle", "candles", "length"})) return count;
  // A day, week or month is one bar of its own size only: a session of intraday
  // bars has no fixed count, and a month no fixed number of days.
  if (in(unit, {"session", "sessions", "day", "days", "d"})) return timeframe == "1 day" ? std::optional(count) : std::nullopt;
  if (in(unit, {"week", "weeks", "wk", "wks", "w"})) return timeframe == "1 week" ? std::optional(count) : std::nullopt;
  if (in(unit, {"month", "months", "mo"})) return timeframe == "1 month" ? std::optional(count) : std::nullopt;
  // Minutes and hours on intraday bars: "hold 30 minutes" on 5-minute bars is 6 bars.
  double minutes = 0;
  if (in(unit, {"minute", "minutes", "min", "mins"})) minutes = count;
  if (in(unit, {"hour", "hours", "hr", "hrs", "h"})) minutes = count * 60.0;
  const double per_bar = bar_minutes(timeframe);
  if (minutes <= 0 || per_bar <= 0) return std::nullopt;
  const double bars = minutes / per_bar;
  if (bars < 1 || std::abs(bars - std::round(bars)) > 1e-9) return std::nullopt;
  return static_cast<int>(std::lround(bars));
}

}  // namespace vantrel::prompt
