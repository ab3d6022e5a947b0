/*
 * Turns the command-line words into an Options value, one switch at a time, checking each value as
 * it is read. Switches that take a value consume the next word, and the fault switches each add a
 * Fault naming a request kind that Options::fault later looks up. A bad or unknown switch throws
 * std::invalid_argument naming it, so parsing stops at the first error.
 */
#include "tws-sim/server/options.hpp"

#include <date/date.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "tws-sim/protocol/requests.hpp"

namespace sim {

namespace {

// Accepts only the whole text as a non-negative decimal: "250" gives 250, while "25ms", "" or "-1"
// throw.
long long whole_number(const std::string& text, const std::string& option) {
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size() || value < 0)
    throw std::invalid_argument(option + " needs a whole number, not '" + text + "'");
  return value;
}

// A name counts as a request kind only if request_name returns it for some id from 1 to 199; the
// text comes back unchanged, so faults are matched by name.
std::string request_kind(const std::string& text, const std::string& option) {
  for (int id = 1; id < 200; ++id)
    if (protocol::request_name(id) == text) return text;
  throw std::invalid_argument(option + ": unknown request kind '" + text + "'");
}

// "YYYYMMDD-HH:MM:SS", in UTC as TWS writes such instants. Read by hand: the date
// library's stream parser trips GCC's uninitialized-value warning at -O3.
std::chrono::sys_seconds utc_instant(const std::string& text, const std::string& option) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  // The size check and %n together require all 17 characters to be consumed, so trailing
  // characters are refused.
  const bool read = text.size() == 17 &&
                    std::sscanf(text.c_str(), "%4d%2d%2d-%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) == 6 &&
                    used == 17;
  const date::year_month_day day{date::year{y}, date::month{static_cast<unsigned>(mo)},
                                 date::day{static_cast<unsigned>(d)}};
  // day.ok() rejects impossible days such as a 31st in a 30-day month; hours, minutes and seconds
  // are range-checked by hand.
  if (!read || !day.ok() || h > 23 || mi > 59 || sec > 59)
    throw std::invalid_argument(option + " needs YYYYMMDD-HH:MM:SS (UTC), not '" + text + "'");
  return date::sys_days{day} + std::chrono::hours(h) + std::chrono::minutes(mi) + std::chrono::seconds(sec);
}

// "kind:rest" split at the first colon.
std::pair<std::string, std::string> split(const std::string& text, const std::string& option) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) throw std::invalid_argument(option + " needs REQUEST:VALUE, not '" + text + "'");
  // Only the first colon splits, so the value part may itself hold colons, which --error relies on
  // for its text.
  return {text.substr(0, colon), text.substr(colon + 1)};
}

Fault fault(Fault::Kind kind, std::string request) {
  Fault f;
  f.kind = kind;
  f.request = std::move(request);
  return f;
}

}  // namespace

// Searches in the order the switches were given and returns the first match, so repeating a switch
// for the same kind and request has no effect beyond the first.
const Fault* Options::fault(Fault::Kind kind, std::string_view request) const {
  for (const auto& f : faults)
    if (f.kind == kind && f.request == request) return &f;
  return nullptr;
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Advances i past the value it returns, so the loop's own ++i moves on to the next switch; a
    // switch at the end with no value throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(option + " needs a value");
      return args[++i];
    };
    if (option == "--help" || option == "-h") {
      o.help = true;
    } else if (option == "--locale-text") {
      o.textLocale = parse_text_locale(value());
    } else if (option == "--start") {
      o.start = utc_instant(value(), option);
    } else if (option == "--port") {
      const auto port = whole_number(value(), option);
      // whole_number already rejects negatives, so only 0 and values above 65535 need checking
      // here.
      if (port == 0 || port > 65535) throw std::invalid_argument("--port must be 1..65535");
      o.port = static_cast<unsigned short>(port);
    } else if (option == "--seed") {
      o.seed = static_cast<std::uint64_t>(whole_number(value(), option));
    } else if (option == "--version") {
      o.serverVersion = static_cast<int>(whole_number(value(), option));
    } else if (option == "--journal") {
      o.journalPath = value();
    } else if (option == "--tick-ms") {
      o.tickMillis = static_cast<int>(whole_number(value(), option));
      if (o.tickMillis == 0) throw std::invalid_argument("--tick-ms must be above 0");
    } else if (option == "--flat") {
      o.flat = true;
    } else if (option == "--account") {
      o.account = value();
    } else if (option == "--drop-after") {
      o.dropAfter = static_cast<long>(whole_number(value(), option));
    } else if (option == "--drop-on") {
      o.faults.push_back(fault(Fault::Kind::DropOn, request_kind(value(), option)));
    } else if (option == "--ignore") {
      o.faults.push_back(fault(Fault::Kind::Ignore, request_kind(value(), option)));
    } else if (option == "--malformed") {
      o.faults.push_back(fault(Fault::Kind::Malformed, request_kind(value(), option)));
    } else if (option == "--delay") {
      auto [kind, ms] = split(value(), option);
      Fault f = fault(Fault::Kind::Delay, request_kind(kind, option));
      f.millis = static_cast<int>(whole_number(ms, option));
      o.faults.push_back(f);
    } else if (option == "--error") {
      auto [kind, rest] = split(value(), option);
      Fault f = fault(Fault::Kind::Error, request_kind(kind, option));
      // For "placeOrder:201:Rejected", rest is "201:Rejected", giving code 201 and text
      // "Rejected"; for "placeOrder:201" the colon is npos, substr takes all of "201", and the
      // default text is used.
      const auto colon = rest.find(':');
      f.code = static_cast<int>(whole_number(rest.substr(0, colon), option));
      f.text = colon == std::string::npos ? "Simulated error" : rest.substr(colon + 1);
      o.faults.push_back(f);
    } else {
      throw std::invalid_argument("unknown option '" + option + "'");
    }
  }
  return o;
}

std::string usage() {
  return "usage: tws-sim [--help] [--port N] [--seed N] [--version N] [--journal FILE] [--tick-ms N] [--flat]\n"
         "               [--account ID] [--start YYYYMMDD-HH:MM:SS] [--locale-text gbk]\n"
         "               [--drop-after N] [--drop-on REQUEST] [--delay REQUEST:MS]\n"
         "               [--ignore REQUEST] [--error REQUEST:CODE[:TEXT]] [--malformed REQUEST]\n"
         "See README.md beside the simulator's sources for the request names.\n";
}

}  // namespace sim
