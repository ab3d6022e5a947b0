/*
 * Turns a backtest reply into an HTML report file. write_backtest_report checks that --report was
 * given and that the reply is a backtest result naming a symbol and timeframe. It then asks the
 * agent for a year of those bars through exchange, with the session's reply timeout, and passes
 * the result and the bar rows to report::report_page. The page goes to a fresh name from
 * report_path. Any failure short of a timeout prints a "report:" line and returns not_written, so
 * the session can go on.
 */
#include "backtest_report.hpp"

#include "chart_data.hpp"
#include "exchange.hpp"
#include "report_page.hpp"
#include "step_view.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace console {
namespace {

namespace json = boost::json;

// Gives the "data" object only when "type" is "backtest"; any other reply, or data that is not an
// object, gives null and counts as not a backtest.
const json::object* backtest_result(const json::value& reply) {
  const json::object* object = reply.if_object();
  if (object == nullptr) return nullptr;
  const json::value* type = object->if_contains("type");
  const json::value* data = object->if_contains("data");
  if (type == nullptr || *type != "backtest" || data == nullptr) return nullptr;
  return data->if_object();
}

std::string text_member(const json::object* object, std::string_view name) {
  const json::value* value = object != nullptr ? object->if_contains(name) : nullptr;
  return value != nullptr && value->is_string() ? std::string(value->get_string()) : std::string();
}

ReportOutcome not_written(std::ostream& out, const std::string& why) {
  out << "report: not written: " << why << '\n' << std::flush;
  return ReportOutcome::not_written;
}

// A 250-character reply becomes its first 200 characters plus "...".
std::string shortened(const std::string& text) { return text.size() <= 200 ? text : text.substr(0, 200) + "..."; }

// A new file in `folder` for the report of `symbol`: backtest-SYMBOL-YYYYMMDD-HHMMSS.html
// (local time), with -2, -3, ... when that name is taken.
std::filesystem::path report_path(const std::filesystem::path& folder, std::string_view symbol) {
  // Characters other than letters, digits, '.', '-' and '_' become '_', so "BRK/B" gives "BRK_B"
  // and the symbol cannot add folders to the path.
  std::string name;
  for (const char c : symbol) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    name += plain ? c : '_';
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = "backtest-" + name + "-" + stamp;
  std::filesystem::path path = folder / (stem + ".html");
  // Tries -2, -3, ... until a name is free, so two reports made in the same second keep both
  // files.
  for (int copy = 2; std::filesystem::exists(path); ++copy) path = folder / (stem + "-" + std::to_string(copy) + ".html");
  return path;
}

}  // namespace

ReportOutcome write_backtest_report(backend_console::BackendServer& server, const json::value& reply,
                                    const Options& options, std::ostream& out) {
  if (!options.report_dir) return ReportOutcome::not_asked;
  const json::object* result = backtest_result(reply);
  if (result == nullptr) return ReportOutcome::not_asked;

  const json::value* strategy_value = result->if_contains("strategy");
  const json::object* strategy = strategy_value != nullptr ? strategy_value->if_object() : nullptr;
  const std::string symbol = text_member(strategy, "symbol"), bar_size = text_member(strategy, "timeframe");
  if (symbol.empty() || bar_size.empty()) return not_written(out, "the backtest result names no symbol and bar size");

  // The same bars the backtest asked for: the agent's backtest always spans one year.
  const json::object request{{"action", "get_historical_data"},
                             {"payload", {{"symbol", symbol}, {"duration", "1 Y"}, {"candle_size", bar_size}}}};
  out << "report: asking the agent for the bars (" << json::serialize(request) << ")\n" << std::flush;
  // The bar reply is consumed here, so it never reaches the session as the reply to its next
  // request.
  const Exchange bars = exchange(server, json::serialize(request), options.reply_timeout);
  switch (bars.outcome) {
    case Exchange::Outcome::replied: break;
    // Kept apart from not_written because the bars may still arrive and pass for the next reply;
    // the file session stops on this outcome.
    case Exchange::Outcome::timed_out:
      out << "report: not written: no reply to the bar request within " << options.reply_timeout.count() << " s\n"
          << std::flush;
      return ReportOutcome::timed_out;
    case Exchange::Outcome::link_lost:
    case Exchange::Outcome::no_link: return not_written(out, "the agent dropped the link before sending the bars");
  }
  const std::optional<json::value> bars_reply = read_reply(bars.reply);
  const json::object* bars_object = bars_reply ? bars_reply->if_object() : nullptr;
  const json::value* rows = bars_object != nullptr ? bars_object->if_contains("data") : nullptr;
  // Anything but an object with an array "data" and "type" "historical", such as an error reply,
  // is quoted in shortened form in the message.
  if (rows == nullptr || !rows->is_array() || bars_object->if_contains("type") == nullptr ||
      bars_object->at("type") != "historical")
    return not_written(out, "the agent answered the bar request with " + shortened(bars.reply));

  std::string page;
  try {
    page = report::report_page(*result, rows->get_array());
  } catch (const report::ReportError& e) {
    return not_written(out, e.what());
  }
  const std::filesystem::path path = report_path(*options.report_dir, symbol);
  std::ofstream file(path, std::ios::binary);
  file << page;
  // Closing first means a failed write of the buffered tail also shows in the stream state.
  file.close();
  if (!file) return not_written(out, "cannot write " + path.string());
  out << "report: wrote " << path.string() << '\n' << std::flush;
  return ReportOutcome::written;
}

}  // namespace console
