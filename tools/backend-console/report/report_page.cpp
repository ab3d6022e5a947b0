/*
 * Builds the single HTML page of one backtest report. report_page first calls chart_data, so a
 * ReportError stops it before any HTML is written. It then writes, in order: the inlined style, a
 * header with the title and period, the strategy in sentences, an empty chart area, the metrics
 * and trades tables, the chart data as a JSON script element, and the inlined chart library and
 * page script. Every text taken from the result goes through html_text. The data goes through
 * script_json, so it cannot close its own script element.
 */
#include "report_page.hpp"

#include "chart_data.hpp"
#include "report_assets.hpp"
#include "strategy_words.hpp"

#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include <map>

namespace report {
namespace {

namespace json = boost::json;

// The metrics under the names traders know from backtesting.py; a metric not
// listed here shows under its own name.
const std::map<std::string, std::string, std::less<>>& metric_labels() {
  // Built once, on the first call. std::less<> lets find take the string_view key of a metrics
  // member without building a std::string.
  static const std::map<std::string, std::string, std::less<>> labels{
      {"start", "Start"},
      {"end", "End"},
      {"duration_days", "Duration [days]"},
      {"exposure_time_pct", "Exposure time [%]"},
      {"equity_final", "Equity final"},
      {"equity_peak", "Equity peak"},
      {"return_pct", "Return [%]"},
      {"buy_and_hold_return_pct", "Buy & hold return [%]"},
      {"return_ann_pct", "Return (ann.) [%]"},
      {"volatility_ann_pct", "Volatility (ann.) [%]"},
      {"sharpe_ratio", "Sharpe ratio"},
      {"sortino_ratio", "Sortino ratio"},
      {"calmar_ratio", "Calmar ratio"},
      {"max_drawdown_pct", "Max. drawdown [%]"},
      {"max_drawdown_duration_days", "Max. drawdown duration [days]"},
      {"trades", "Trades"},
      {"win_rate_pct", "Win rate [%]"},
      {"best_trade_pct", "Best trade [%]"},
      {"worst_trade_pct", "Worst trade [%]"},
      {"avg_trade_pct", "Avg. trade [%]"},
      {"expectancy_pct", "Expectancy [%]"},
      {"profit_factor", "Profit factor"},
  };
  return labels;
}

// Numbers to two places; null (the engine's word for "not defined") as n/a.
std::string shown(const json::value& value) {
  // Only doubles get two places, so 3.14159 shows as "3.14". Integers and booleans fall through to
  // serialize and show as written, so 12 trades shows as "12".
  if (value.is_double()) return fmt::format("{:.2f}", value.get_double());
  if (value.is_null()) return "n/a";
  if (value.is_string()) return std::string(value.get_string());
  return json::serialize(value);
}

// Gives null both when the member is absent and when it is not an object, so callers treat a
// wrongly typed member as a missing one.
const json::object* object_member(const json::object& object, std::string_view name) {
  const json::value* value = object.if_contains(name);
  return value != nullptr ? value->if_object() : nullptr;
}

// A symbol "XYZ" with timeframe "1h" gives "Backtest of XYZ, 1h bars". Each member that is absent
// or not a string is left out of the title.
std::string title_of(const json::object* strategy) {
  std::string title = "Backtest";
  if (strategy == nullptr) return title;
  if (const json::value* symbol = strategy->if_contains("symbol"); symbol != nullptr && symbol->is_string())
    title += " of " + std::string(symbol->get_string());
  if (const json::value* timeframe = strategy->if_contains("timeframe"); timeframe != nullptr && timeframe->is_string())
    title += ", " + std::string(timeframe->get_string()) + " bars";
  return title;
}

// With start S, end E and bars 250 this gives "From S to E, 250 bars". With only an end it gives
// "Until E". A period object with none of the three members still writes an empty paragraph, while
// a missing period writes none.
std::string period_line(const json::object& result) {
  const json::object* period = object_member(result, "period");
  if (period == nullptr) return {};
  std::string line;
  if (const json::value* start = period->if_contains("start")) line += "From " + shown(*start);
  if (const json::value* end = period->if_contains("end")) line += (line.empty() ? "Until " : " to ") + shown(*end);
  if (const json::value* bars = period->if_contains("bars")) line += (line.empty() ? "" : ", ") + shown(*bars) + " bars";
  return "<p class=\"period\">" + html_text(line) + "</p>\n";
}

// The heading and list are written even without a strategy object, which leaves an empty list.
std::string strategy_section(const json::object* strategy) {
  std::string out = "<section class=\"strategy\">\n<h2>Strategy</h2>\n<ul>\n";
  if (strategy != nullptr)
    for (const std::string& sentence : strategy_in_words(*strategy)) out += "<li>" + html_text(sentence) + "</li>\n";
  return out + "</ul>\n</section>\n";
}

// Rows follow the member order of the metrics object. A missing or non-object metrics member
// leaves the table empty.
std::string metrics_section(const json::object& result) {
  std::string out = "<section class=\"metrics\">\n<h2>Metrics</h2>\n<table>\n";
  if (const json::object* metrics = object_member(result, "metrics")) {
    for (const auto& [name, value] : *metrics) {
      const auto label = metric_labels().find(name);
      out += "<tr><th>" + html_text(label != metric_labels().end() ? label->second : std::string(name)) +
             "</th><td>" + html_text(shown(value)) + "</td></tr>\n";
    }
  }
  return out + "</table>\n</section>\n";
}

// Rows are numbered from 1 in array order. Each trade must be an object, because get_object throws
// on anything else.
std::string trades_section(const json::array& trades) {
  std::string out =
      "<section class=\"trades\">\n<h2>Trades</h2>\n<table>\n<thead><tr><th>#</th><th>Side</th><th>Entry</th>"
      "<th>Entry price</th><th>Exit</th><th>Exit price</th><th>Quantity</th><th>Profit</th><th>Return [%]</th>"
      "<th>Exit reason</th></tr></thead>\n<tbody>\n";
  int number = 0;
  for (const json::value& value : trades) {
    const json::object& trade = value.get_object();
    const auto cell = [&](std::string_view name) {
      const json::value* member = trade.if_contains(name);
      return "<td>" + html_text(member != nullptr ? shown(*member) : "") + "</td>";
    };
    const json::value* quantity = trade.if_contains("quantity");
    // A double quantity uses the shortest form, so 10.0 shows as "10" and 0.5 as "0.5", instead of
    // the two places that shown would give.
    const std::string shares = quantity == nullptr ? "" : quantity->is_double() ? fmt::format("{}", quantity->get_double()) : shown(*quantity);
    const json::value* profit = trade.if_contains("profit");
    // Only a numeric profit below zero marks the row as a loss. A zero, missing or non-numeric
    // profit is styled as a gain.
    const bool lost = profit != nullptr && profit->is_number() && profit->to_number<double>() < 0;
    out += "<tr class=\"" + std::string(lost ? "loss" : "gain") + "\"><td>" + std::to_string(++number) + "</td>" +
           cell("side") + cell("entry_time") + cell("entry_price") + cell("exit_time") + cell("exit_price") +
           "<td>" + html_text(shares) + "</td>" + cell("profit") + cell("return_pct") + cell("exit_reason") + "</tr>\n";
  }
  return out + "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// Works one character at a time, so an existing "&amp;" becomes "&amp;amp;" and is never left
// half-escaped. All other bytes, UTF-8 included, pass through unchanged.
std::string html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Replacing every '<' is enough to keep both "</script" and "<!--" out of the element.
std::string script_json(const json::value& value) {
  // "<" only ever stands inside a JSON text, where \u003c means the same.
  const std::string text = json::serialize(value);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// The reserve adds up the two inlined assets, about 120 bytes per bar and 16 KiB for the rest. It
// is only a capacity hint; the page grows past it if needed.
std::string report_page(const json::object& result, const json::array& bar_rows) {
  const json::object data = chart_data(result, bar_rows);
  const json::object* strategy = object_member(result, "strategy");
  const std::string title = title_of(strategy);

  std::string page;
  page.reserve(chart_library().size() + page_script().size() + bar_rows.size() * 120 + 16384);
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  page += html_text(title);
  page += "</title>\n<style>\n";
  page += page_style();
  page += "</style>\n</head>\n<body>\n<header>\n<h1>" + html_text(title) + "</h1>\n" + period_line(result) +
          "</header>\n";
  page += strategy_section(strategy);
  page += "<section class=\"charts\">\n<h2>Price and trades, equity, drawdown</h2>\n"
          "<div id=\"legend\" class=\"legend\"></div>\n<div id=\"chart\" class=\"chart\"></div>\n"
          "<div id=\"trade-tip\" class=\"trade-tip\" hidden></div>\n</section>\n";
  page += metrics_section(result);
  // The table takes the trades from the chart data rather than from the result. The added entry
  // and exit members do not show, because each cell names the member it reads.
  page += trades_section(data.at("trades").get_array());
  page += "<footer>Charts drawn with TradingView Lightweight Charts\u2122 (Apache License 2.0).</footer>\n";
  // The type application/json keeps the browser from running this element.
  page += "<script type=\"application/json\" id=\"report-data\">" + script_json(data) + "</script>\n";
  page += "<script>\n";
  // The library's element comes before the page script's, and browsers run such elements in
  // document order.
  page += chart_library();
  page += "\n</script>\n<script>\n";
  page += page_script();
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace report
