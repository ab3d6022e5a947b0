/*
 * Converts a backtest result and the agent's bar rows into the arrays a report chart plots.
 * chart_time turns time texts into seconds on a UTC-based axis that shows the exchange's
 * wall-clock time. chart_data keeps the bars inside the result's period as [time, open, high, low,
 * close] and adds numeric entry and exit times to each trade. It also builds the equity line, the
 * percent drawdown from the running peak, and a buy-and-hold line scaled to the starting capital.
 * Any malformed piece throws ReportError with a message naming it.
 */
#include "chart_data.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>

namespace report {
namespace {

namespace json = boost::json;

// Reads the digits of text[at, at + count) as a number, or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  // A sign is refused, so "-1" or "+1" in a date field cannot pass as a number.
  int value = 0;
  const char* first = text.data() + at;
  const auto [end, ec] = std::from_chars(first, first + count, value);
  return ec == std::errc() && end == first + count && *first != '+' && *first != '-' ? value : -1;
}

bool separated(std::string_view text, std::initializer_list<std::pair<std::size_t, char>> marks) {
  // Checks the separator characters at the given positions; callers check the length first, so
  // each index is in range.
  return std::all_of(marks.begin(), marks.end(), [&](auto mark) { return text[mark.first] == mark.second; });
}

const json::value& member(const json::object& object, std::string_view name, std::string_view where) {
  const json::value* value = object.if_contains(name);
  if (value == nullptr) throw ReportError(std::string(where) + " has no \"" + std::string(name) + "\"");
  return *value;
}

double number(const json::value& value, std::string_view what) {
  if (!value.is_number()) throw ReportError(std::string(what) + " is not a number: " + json::serialize(value));
  return value.to_number<double>();
}

const json::array& list(const json::value& value, std::string_view what) {
  if (!value.is_array()) throw ReportError(std::string(what) + " is not a list");
  return value.get_array();
}

const json::object& record(const json::value& value, std::string_view what) {
  if (!value.is_object()) throw ReportError(std::string(what) + " is not an object");
  return value.get_object();
}

std::int64_t time_of(const json::object& object, std::string_view name, std::string_view where) {
  const json::value& value = member(object, name, where);
  if (!value.is_string()) throw ReportError(std::string(where) + " has a \"" + std::string(name) + "\" that is not a text");
  return chart_time(value.get_string());
}

// The period the engine ran over, as chart times; the whole span when the result
// does not say.
std::pair<std::int64_t, std::int64_t> period_of(const json::object& result) {
  // INT64_MIN and INT64_MAX make a missing start or end keep every bar on that side.
  std::pair<std::int64_t, std::int64_t> span{INT64_MIN, INT64_MAX};
  if (const json::value* period = result.if_contains("period"); period != nullptr && period->is_object()) {
    const json::object& p = period->get_object();
    if (p.contains("start")) span.first = time_of(p, "start", "the backtest's period");
    if (p.contains("end")) span.second = time_of(p, "end", "the backtest's period");
  }
  return span;
}

}  // namespace

std::int64_t chart_time(std::string_view text) {
  const auto refuse = [&]() -> std::int64_t { throw ReportError("not a bar time: \"" + std::string(text) + "\""); };
  const std::size_t size = text.size();
  // Accepted forms: "YYYY-MM-DD" (10), "YYYY-MM-DD HH:MM:SS" (19), and that plus "+HH:MM" or
  // "-HH:MM" (25).
  if (size != 10 && size != 19 && size != 25) return refuse();
  if (!separated(text, {{4, '-'}, {7, '-'}})) return refuse();
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return refuse();
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() refuses impossible dates such as 2023-02-30 that the digit checks let through.
  if (!date.ok()) return refuse();
  // A date alone is midnight UTC of that day: "1970-01-02" gives 86400.
  std::int64_t seconds = std::chrono::sys_seconds(std::chrono::sys_days(date)).time_since_epoch().count();
  if (size == 10) return seconds;

  if (!separated(text, {{10, ' '}, {13, ':'}, {16, ':'}})) return refuse();
  const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return refuse();
  // For "1970-01-01 09:30:00", 9*3600 + 30*60 gives 34200.
  seconds += hour * 3600 + minute * 60 + second;
  if (size == 19) return seconds;

  // The offset only tells where the exchange is; the axis shows its wall-clock time.
  if ((text[19] != '+' && text[19] != '-') || text[22] != ':') return refuse();
  // The offset is only checked for shape and range, then dropped, so "2024-01-02 09:30:00-05:00"
  // gives the same time as the 19-character form.
  const int offset_hours = digits(text, 20, 2), offset_minutes = digits(text, 23, 2);
  if (offset_hours < 0 || offset_hours > 23 || offset_minutes < 0 || offset_minutes > 59) return refuse();
  return seconds;
}

json::object chart_data(const json::object& result, const json::array& bar_rows) {
  const auto [first, last] = period_of(result);
  bool intraday = false;
  json::array bars;
  for (const json::value& row_value : bar_rows) {
    const json::object& row = record(row_value, "a bar");
    const json::value& date = member(row, "date", "a bar");
    if (!date.is_string()) throw ReportError("a bar has a date that is not a text");
    const std::int64_t time = chart_time(date.get_string());
    if (time < first || time > last) continue;  // the bars may reach past the backtest's span
    // Any bar time longer than a date marks the chart as intraday.
    intraday = intraday || date.get_string().size() > 10;
    bars.push_back(json::array{time, number(member(row, "open", "a bar"), "a bar's open"),
                               number(member(row, "high", "a bar"), "a bar's high"),
                               number(member(row, "low", "a bar"), "a bar's low"),
                               number(member(row, "close", "a bar"), "a bar's close")});
  }
  if (bars.empty()) throw ReportError("no bars within the backtest's period");

  json::array trades;
  for (const json::value& trade_value : list(member(result, "trades", "the backtest result"), "the trades")) {
    // Copied, so entry_time, exit_time and the other fields stay while the numeric entry and exit
    // are added.
    json::object trade = record(trade_value, "a trade");
    trade["entry"] = time_of(trade, "entry_time", "a trade");
    trade["exit"] = time_of(trade, "exit_time", "a trade");
    trades.push_back(std::move(trade));
  }

  json::array equity, drawdown;
  double peak = 0;
  for (const json::value& point_value : list(member(result, "equity_curve", "the backtest result"), "the equity curve")) {
    const json::object& point = record(point_value, "an equity point");
    const std::int64_t time = time_of(point, "time", "an equity point");
    const double value = number(member(point, "equity", "an equity point"), "an equity point");
    // The peak starts at 0, so equity 100, 120, 90 gives drawdowns 0, 0 and -25 percent; until a
    // positive equity is seen, the drawdown is 0.
    peak = std::max(peak, value);
    equity.push_back(json::array{time, value});
    drawdown.push_back(json::array{time, peak > 0 ? (value / peak - 1) * 100 : 0.0});
  }

  // Buy and hold starts with what the strategy started with.
  double capital = equity.empty() ? 0 : equity.front().get_array()[1].to_number<double>();
  if (const json::value* strategy = result.if_contains("strategy"); strategy != nullptr && strategy->is_object()) {
    if (const json::value* initial = strategy->get_object().if_contains("initial_capital");
        initial != nullptr && initial->is_number())
      capital = initial->to_number<double>();
  }
  json::array buy_and_hold;
  // bars is not empty here, so front() exists. Each point is capital * close / first close:
  // capital 10000, first close 50 and close 55 give 11000.
  const double first_close = bars.front().get_array()[4].to_number<double>();
  for (const json::value& bar : bars) {
    const json::array& b = bar.get_array();
    buy_and_hold.push_back(json::array{b[0], capital * b[4].to_number<double>() / first_close});
  }

  // Every array holds rows that start with the time, in the order the input gave them; nothing is
  // sorted here.
  return json::object{{"intraday", intraday},           {"bars", std::move(bars)},
                      {"trades", std::move(trades)},     {"equity", std::move(equity)},
                      {"buy_and_hold", std::move(buy_and_hold)}, {"drawdown", std::move(drawdown)}};
}

}  // namespace report
