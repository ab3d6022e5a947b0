// Symbol, bar size and the money and risk settings of a strategy prompt.
#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

#include "prompt_parts.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace json = boost::json;

namespace {

void blank(std::string& text, std::size_t at, std::size_t length) { text.replace(at, length, length, ' '); }

// Every match of `pattern` in `text`, blanked once read.
template <class OnMatch>
void consume(std::string& text, const std::regex& pattern, OnMatch on_match) {
  std::smatch match;
  std::string::const_iterator from = text.cbegin();
  while (std::regex_search(from, text.cend(), match, pattern)) {
    const auto at = static_cast<std::size_t>(match[0].first - text.cbegin());
    const auto length = static_cast<std::size_t>(match.length(0));
    on_match(match);
    blank(text, at, length);
    from = text.cbegin() + static_cast<std::ptrdiff_t>(at + length);
  }
}

double to_number(std::string digits) {
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::stod(digits);
}

// Upper-case words traders write that are not tickers.
const std::set<std::string>& not_tickers() {
  static const std::set<std::string> words{
      "A", "I", "AND", "OR", "IF", "THE", "WHEN", "BUY", "SELL", "LONG", "SHORT", "EXIT", "ENTRY", "ENTER",
      "STOP", "LOSS", "TP", "SL", "TS", "SMA", "EMA", "MA", "RSI", "MACD", "ATR", "BB", "BOLL", "USD", "EUR",
      "ETF", "RTH", "PNL", "P", "L", "OHLC", "OHLCV", "VWAP", "ON", "AT", "OF", "TO", "IN", "IS", "BE", "MY",
      "NOT", "NO", "ALL", "UP", "DOWN", "HIGH", "LOW", "OPEN", "CLOSE", "PRICE", "DAY", "NYSE", "NASDAQ",
      "AMEX", "ARCA", "SMART", "IBKR", "TWS", "US", "UK", "EU", "CEO", "EPS", "PE", "AM", "PM", "UTC", "EST",
      "ET", "BPS", "K", "M", "D", "H", "W"};
  return words;
}

}  // namespace

std::string read_symbol(const std::string& original, std::string& text) {
  static const std::regex dollar(R"(\$([A-Za-z]{1,5}(?:\.[A-Za-z])?)\b)");
  static const std::regex named(R"(\b(?:ticker|symbol)\s*[:=]?\s*([A-Za-z]{1,5}(?:\.[A-Za-z])?)\b)",
                                std::regex::icase);
  static const std::regex upper(R"(\b[A-Z]{1,5}(?:\.[A-Z])?\b)");

  std::set<std::string> found;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  const auto collect = [&](const std::regex& pattern, int group, bool skip_terms) {
    for (auto it = std::sregex_iterator(original.begin(), original.end(), pattern); it != std::sregex_iterator();
         ++it) {
      std::string word = (*it)[group].str();
      std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
      if (skip_terms && not_tickers().count(word)) continue;
      found.insert(word);
      spans.emplace_back(static_cast<std::size_t>(it->position(0)), static_cast<std::size_t>(it->length(0)));
    }
  };
  collect(dollar, 1, false);
  if (found.empty()) collect(named, 1, true);
  if (found.empty()) collect(upper, 0, true);
  if (found.empty()) throw StrategyParseError("no trading symbol found (write it in capitals, e.g. AAPL, or as $AAPL)");
  if (found.size() > 1) {
    std::string list;
    for (const auto& s : found) list += (list.empty() ? "" : ", ") + s;
    throw StrategyParseError("more than one trading symbol found: " + list + " (a strategy trades one symbol)");
  }
  for (const auto& [at, length] : spans) blank(text, at, length);
  return *found.begin();
}

std::string read_timeframe(std::string& text) {
  struct Size {
    std::regex pattern;
    std::string unit_one, unit_many;  // empty unit_many: the size is fixed
  };
  static const std::vector<Size> sizes{
      {std::regex(R"(\b(\d+)\s*-?\s*(?:seconds?|secs?)\b|\b(\d+)s\b)"), "1 secs", " secs"},
      {std::regex(R"(\b(\d+)\s*-?\s*(?:minutes?|mins?)\b|\b(\d+)m\b)"), "1 min", " mins"},
      {std::regex(R"(\b(\d+)\s*-?\s*(?:hours?|hrs?)\b(?!\s*(?:sma|ema|ma|moving|rsi|atr|high|low))|\b(\d+)h\b)"),
       "1 hour", " hours"},
      {std::regex(R"(\bhourly\b)"), "1 hour", ""},
      {std::regex(R"(\b(?:daily|1\s*-?\s*day\s+(?:bars?|candles?|chart|timeframe)|day\s+(?:bars|candles)|1d)\b)"),
       "1 day", ""},
      {std::regex(R"(\b(?:weekly|1\s*-?\s*week\s+(?:bars?|candles?|chart|timeframe)|week\s+(?:bars|candles)|1w)\b)"),
       "1 week", ""},
      {std::regex(R"(\b(?:monthly|1\s*-?\s*month\s+(?:bars?|candles?|chart|timeframe)|month\s+(?:bars|candles))\b)"),
       "1 month", ""},
  };
  // The bar sizes the broker offers; anything else would be refused there.
  static const std::set<std::string> offered{
      "1 secs", "5 secs", "10 secs", "15 secs", "30 secs", "1 min", "2 mins", "3 mins", "5 mins", "10 mins",
      "15 mins", "20 mins", "30 mins", "1 hour", "2 hours", "3 hours", "4 hours", "8 hours", "1 day", "1 week",
      "1 month"};

  std::set<std::string> found;
  for (const auto& size : sizes) {
    consume(text, size.pattern, [&](const std::smatch& m) {
      if (size.unit_many.empty()) {
        found.insert(size.unit_one);
        return;
      }
      const std::string count = m[1].matched ? m[1].str() : m[2].str();
      found.insert(count == "1" ? size.unit_one : std::to_string(std::stoi(count)) + size.unit_many);
    });
  }
  if (found.size() > 1) {
    std::string list;
    for (const auto& s : found) list += (list.empty() ? "" : ", ") + ("'" + s + "'");
    throw StrategyParseError("more than one bar size found: " + list);
  }
  if (found.empty()) return "";
  if (!offered.count(*found.begin()))
    throw StrategyParseError("bar size '" + *found.begin() + "' is not one the broker offers");
  return *found.begin();
}

void read_settings(std::string& text, json::object& out) {
  // Optional lead-in words, so that "with a 5% stop loss" leaves nothing behind.
#define LEAD R"((?:\b(?:with|and|use|using|plus|set)\s+)?(?:\b(?:an?|the)\s+)?)"
#define NUM R"((\d+(?:\.\d+)?))"
  static const std::regex trailing(LEAD "(?:" NUM R"(\s*%\s*trailing[- ]?stop(?:[- ]?loss)?|trailing[- ]?stop(?:[- ]?loss)?\s*(?:of|at|:|=)?\s*)" NUM R"(\s*%))");
  static const std::regex stop(LEAD "(?:" NUM R"(\s*%\s*(?:stop[- ]?loss|stop|sl)\b|\b(?:stop[- ]?loss|stop|sl)\s*(?:of|at|:|=)?\s*)" NUM R"(\s*%(?:\s*below(?:\s+(?:the\s+)?entry)?)?))");
  static const std::regex target(LEAD "(?:" NUM R"(\s*%\s*(?:take[- ]?profit|profit[- ]?target|target|tp)\b|\b(?:take[- ]?profit|profit[- ]?target|target|tp)\s*(?:of|at|:|=)?\s*)" NUM R"(\s*%(?:\s*above(?:\s+(?:the\s+)?entry)?)?))");
  static const std::regex shares(LEAD R"(\b(\d+)\s*shares?\b(?:\s+of\b)?)");
  static const std::regex percent_size(LEAD R"((?:\b(?:position\s+size|size|allocate|invest|risk)\s*(?:of|:|=)?\s*)?)" NUM R"(\s*%\s*(?:of\s+(?:the\s+|my\s+)?(?:equity|capital|portfolio|account|cash)|position\s+size)|\bposition\s+size\s*(?:of|:|=)?\s*)" NUM R"(\s*%)");
  static const std::regex all_in(LEAD R"(\ball[- ]in\b)");
  static const std::regex capital(LEAD R"((?:\b(?:initial|starting)\s+)?\b(?:capital|cash|balance|account(?:\s+size)?|equity)\s*(?:of|:|=|is)?\s*\$?\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b|\$\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\s+(?:of\s+)?(?:initial\s+|starting\s+)?(?:capital|account|cash|balance)\b|\bstart(?:ing)?\s+with\s+\$?\s*(\d[\d,]*(?:\.\d+)?)\s*(k|m)?\b)");
  static const std::regex commission_pct(LEAD "(?:" NUM R"(\s*(%|bps|basis\s+points?)\s*commissions?\b|\bcommissions?\s*(?:of|:|=)?\s*)" NUM R"(\s*(%|bps|basis\s+points?)(?:\s*per\s+(?:trade|order|side))?))");
  static const std::regex commission_fixed(LEAD R"((?:\$\s*)" NUM R"(\s*(?:commissions?|per\s+trade|a\s+trade|per\s+order)\b|\bcommissions?\s*(?:of|:|=)?\s*\$\s*)" NUM R"((?:\s*per\s+(?:trade|order|side))?))");
  static const std::regex no_commission(LEAD R"(\b(?:no\s+commissions?|commission[- ]free|zero\s+commissions?)\b)");
  static const std::regex slippage(LEAD "(?:" NUM R"(\s*(%|bps|basis\s+points?)\s*(?:of\s+)?slippage\b|\bslippage\s*(?:of|:|=)?\s*)" NUM R"(\s*(%|bps|basis\s+points?)))");
  static const std::regex no_slippage(LEAD R"(\b(?:no|zero)\s+slippage\b)");
#undef LEAD
#undef NUM

  const auto first_of = [](const std::smatch& m, std::initializer_list<int> groups) {
    for (int g : groups)
      if (m[g].matched) return m[g].str();
    return std::string();
  };
  const auto once = [&out](const char* field, json::value value) {
    if (out.contains(field) && out.at(field) != value)
      throw StrategyParseError(std::string("two different values given for ") + field);
    out[field] = std::move(value);
  };
  const auto in_percent = [](double x, const std::string& unit) { return unit == "%" ? x : x / 100.0; };

  consume(text, trailing, [&](const std::smatch& m) { once("trailing_stop_pct", to_number(first_of(m, {1, 2}))); });
  consume(text, stop, [&](const std::smatch& m) { once("stop_loss_pct", to_number(first_of(m, {1, 2}))); });
  consume(text, target, [&](const std::smatch& m) { once("take_profit_pct", to_number(first_of(m, {1, 2}))); });
  consume(text, commission_pct, [&](const std::smatch& m) {
    once("commission_pct", m[1].matched ? in_percent(to_number(m[1]), m[2]) : in_percent(to_number(m[3]), m[4]));
  });
  consume(text, commission_fixed,
          [&](const std::smatch& m) { once("commission_per_trade", to_number(first_of(m, {1, 2}))); });
  consume(text, no_commission, [&](const std::smatch&) { once("commission_pct", 0.0); });
  consume(text, slippage, [&](const std::smatch& m) {
    once("slippage_pct", m[1].matched ? in_percent(to_number(m[1]), m[2]) : in_percent(to_number(m[3]), m[4]));
  });
  consume(text, no_slippage, [&](const std::smatch&) { once("slippage_pct", 0.0); });
  consume(text, percent_size, [&](const std::smatch& m) { once("position_size_pct", to_number(first_of(m, {1, 2}))); });
  consume(text, all_in, [&](const std::smatch&) { once("position_size_pct", 100.0); });
  consume(text, shares, [&](const std::smatch& m) { once("position_size_shares", to_number(m[1])); });
  consume(text, capital, [&](const std::smatch& m) {
    double amount = to_number(first_of(m, {1, 3, 5}));
    const std::string scale = first_of(m, {2, 4, 6});
    if (scale == "k") amount *= 1e3;
    if (scale == "m") amount *= 1e6;
    once("initial_capital", amount);
  });
}

}  // namespace vantrel::prompt
