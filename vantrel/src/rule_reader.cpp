// Entry and exit rules of a strategy prompt: "buy when <conditions>",
// "sell when <conditions>", conditions joined by "and" / "or".
#include <boost/json/array.hpp>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>

#include "prompt_parts.hpp"
#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel::prompt {

namespace json = boost::json;

namespace {

using Tokens = std::vector<std::string>;

Tokens tokenize(const std::string& text) {
  static const std::regex token(R"(\$?\d+(?:\.\d+)?|[a-z]+|>=|<=|[()<>:,.;=\n])");
  Tokens out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
    std::string t = it->str();
    if (t == "\n") t = ".";
    out.push_back(t[0] == '$' ? t.substr(1) : t);
  }
  return out;
}

bool is_number(const std::string& t) { return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0])); }
bool is_separator(const std::string& t) { return t == "," || t == "." || t == ";"; }
bool is_when(const std::string& t) { return t == "when" || t == "if" || t == "once" || t == "whenever" || t == ":"; }
bool is_filler(const std::string& t) {
  static const std::set<std::string> words{"with", "a", "an", "using", "then", "plus", "set", "also", "use", "the"};
  return words.count(t) > 0;
}

std::string join(const Tokens& tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < tokens.size(); ++i) out += (out.empty() ? "" : " ") + tokens[i];
  return out;
}

// Reads conditions from tokens[at, end).
class ConditionReader {
 public:
  ConditionReader(const Tokens& tokens, std::size_t at, std::size_t end, std::string rule)
      : t_(tokens), i_(at), end_(end), rule_(std::move(rule)) {}

  json::array read() {
    json::array alternatives;
    json::array all;
    skip_fillers();
    if (i_ >= end_) fail_here("no condition given");
    while (true) {
      all.push_back(condition());
      skip_fillers();
      if (i_ >= end_) break;
      if (t_[i_] == "and") {
        ++i_;
      } else if (t_[i_] == "or") {
        ++i_;
        alternatives.push_back(std::move(all));
        all = json::array{};
      } else {
        fail_here("not understood");
      }
      skip_fillers();
    }
    alternatives.push_back(std::move(all));
    return alternatives;
  }

 private:
  const Tokens& t_;
  std::size_t i_;
  std::size_t end_;
  std::string rule_;
  std::optional<json::object> last_macd_;

  const std::string& peek(std::size_t ahead = 0) const {
    static const std::string none;
    return i_ + ahead < end_ ? t_[i_ + ahead] : none;
  }
  bool accept(const std::string& word) {
    if (peek() != word) return false;
    ++i_;
    return true;
  }
  void skip_fillers() {
    while (i_ < end_ && is_filler(t_[i_])) ++i_;
  }
  [[noreturn]] void fail_here(const std::string& what) const {
    const std::string rest = join(t_, i_, end_);
    throw StrategyParseError("the " + rule_ + " rule could not be read: " + what +
                             (rest.empty() ? "" : " at '" + rest + "'"));
  }

  json::object condition() {
    json::object left = operand();
    const std::string op = comparator();
    json::object right = operand();
    return json::object{{"left", std::move(left)}, {"op", op}, {"right", std::move(right)}};
  }

  std::string comparator() {
    static const std::set<std::string> cross{"cross", "crosses", "crossed", "crossing"};
    static const std::set<std::string> rise{"rises", "rise", "moves", "move", "breaks", "break", "climbs", "jumps",
                                            "goes", "pushes", "spikes"};
    static const std::set<std::string> fall{"drops", "drop", "falls", "fall", "dips", "dip", "breaks", "break",
                                            "moves", "move", "sinks", "goes", "slips"};
    static const std::set<std::string> state{"is", "stays", "closes", "trades", "remains", "holds", "was", "are"};
    const auto up = [](const std::string& w) { return w == "above" || w == "over"; };
    const auto down = [](const std::string& w) { return w == "below" || w == "under"; };

    const std::string& verb = peek();
    if (cross.count(verb) && up(peek(1))) return i_ += 2, "crosses_above";
    if (cross.count(verb) && down(peek(1))) return i_ += 2, "crosses_below";
    if (rise.count(verb) || fall.count(verb)) {
      std::size_t k = 1;
      if (peek(k) == "out") ++k;
      if (rise.count(verb) && up(peek(k))) return i_ += k + 1, "crosses_above";
      if (fall.count(verb) && down(peek(k))) return i_ += k + 1, "crosses_below";
    }
    if (state.count(verb)) ++i_;
    accept("trading");
    const std::string& w = peek();
    if (up(w) || w == ">" || w == ">=") return ++i_, "above";
    if (down(w) || w == "<" || w == "<=") return ++i_, "below";
    if ((w == "greater" || w == "higher" || w == "more") && peek(1) == "than") return i_ += 2, "above";
    if ((w == "less" || w == "lower" || w == "smaller") && peek(1) == "than") return i_ += 2, "below";
    fail_here("expected a comparison such as 'crosses above' or 'is below'");
  }

  std::optional<int> number_in_parens(std::vector<double>& values) {
    if (peek() != "(") return std::nullopt;
    std::size_t k = 1;
    values.clear();
    while (is_number(peek(k))) {
      values.push_back(std::stod(peek(k)));
      ++k;
      if (peek(k) == ",") ++k;
    }
    if (peek(k) != ")" || values.empty()) fail_here("unreadable indicator settings");
    i_ += k + 1;
    return static_cast<int>(values.size());
  }

  // Settings after an indicator's name: "(20, 2)" or a bare "50".
  std::vector<double> settings() {
    std::vector<double> values;
    if (number_in_parens(values)) return values;
    if (is_number(peek())) {
      values.push_back(std::stod(peek()));
      ++i_;
      accept("period");
      accept("day");
      accept("bar");
    }
    return values;
  }

  static bool is_unit(const std::string& w) {
    static const std::set<std::string> units{"day", "days", "bar", "bars", "period", "periods", "candle",
                                             "candles", "session", "sessions", "week", "weeks", "hour", "hours",
                                             "minute", "minutes", "length"};
    return units.count(w) > 0;
  }

  int whole(double x, const char* what) const {
    if (x < 1 || x != static_cast<int>(x)) fail_here(std::string("the ") + what + " must be a whole number of bars");
    return static_cast<int>(x);
  }

  json::object with_period(const char* name, std::optional<int> period, const std::vector<double>& after,
                           std::optional<int> fallback, const char* what) {
    if (!after.empty()) period = whole(after.front(), what);
    if (!period) period = fallback;
    if (!period) fail_here(std::string("the ") + what + " needs a length, e.g. '50-day " + what + "'");
    return json::object{{"indicator", name}, {"period", *period}};
  }

  json::object macd(std::string output) {
    json::object o{{"indicator", "macd"}, {"fast", 12}, {"slow", 26}, {"signal", 9}, {"output", output}};
    if (last_macd_) {
      o["fast"] = last_macd_->at("fast");
      o["slow"] = last_macd_->at("slow");
      o["signal"] = last_macd_->at("signal");
    }
    return o;
  }

  json::object bollinger(const std::string& band) {
    std::vector<double> values = settings();
    json::object o{{"indicator", "bollinger"}, {"period", 20}, {"width", 2.0}, {"output", band}};
    if (!values.empty()) o["period"] = whole(values[0], "Bollinger length");
    if (values.size() > 1) o["width"] = values[1];
    return o;
  }

  json::object operand() {
    while (peek() == "the" || peek() == "its" || peek() == "a" || peek() == "an" || peek() == "price's") ++i_;
    std::optional<int> period;
    // "50-day SMA", "20 bar high": a length before the name.
    if (is_number(peek()) && (is_unit(peek(1)) || !is_number(peek(1)))) {
      const std::string& next = peek(1);
      static const std::set<std::string> named{"sma", "ema", "ma", "rsi", "atr", "moving", "simple", "exponential",
                                               "high", "low", "highest", "lowest"};
      if (is_unit(next) || named.count(next)) {
        period = whole(std::stod(peek()), "length");
        i_ += is_unit(next) ? 2 : 1;
      }
    }
    const std::string w = peek();
    if (w.empty()) fail_here("a value is missing");
    if (!period && is_number(w)) {
      ++i_;
      return json::object{{"indicator", "value"}, {"value", std::stod(w)}};
    }
    ++i_;
    if (w == "sma" || w == "ma") return with_period("sma", period, settings(), std::nullopt, "SMA");
    if (w == "ema") return with_period("ema", period, settings(), std::nullopt, "EMA");
    if (w == "simple" || w == "exponential" || w == "moving") {
      const bool exponential = w == "exponential";
      if (w != "moving") accept("moving");
      if (!accept("average")) fail_here("expected 'moving average'");
      return with_period(exponential ? "ema" : "sma", period, settings(), std::nullopt,
                         exponential ? "EMA" : "SMA");
    }
    if (w == "rsi") return with_period("rsi", period, settings(), 14, "RSI");
    if (w == "atr") return with_period("atr", period, settings(), 14, "ATR");
    if (w == "average" && accept("true") && accept("range")) return with_period("atr", period, settings(), 14, "ATR");
    if (w == "macd") {
      std::vector<double> values;
      if (number_in_parens(values)) {
        if (values.size() != 3) fail_here("MACD takes three lengths, e.g. MACD(12, 26, 9)");
        last_macd_ = json::object{{"fast", whole(values[0], "MACD fast length")},
                                  {"slow", whole(values[1], "MACD slow length")},
                                  {"signal", whole(values[2], "MACD signal length")}};
      } else if (!last_macd_) {
        last_macd_ = json::object{{"fast", 12}, {"slow", 26}, {"signal", 9}};
      }
      if (accept("signal")) return accept("line"), macd("signal");
      if (accept("histogram") || accept("hist")) return macd("histogram");
      accept("line");
      return macd("line");
    }
    if (w == "signal") return accept("line"), macd("signal");
    if (w == "histogram") return macd("histogram");
    if (w == "upper" || w == "lower" || w == "middle") {
      const std::string band = w;
      accept("bollinger");
      if (!accept("band") && !accept("bands") && !accept("bb")) fail_here("expected a Bollinger band");
      return bollinger(band);
    }
    if (w == "bollinger" || w == "bb") {
      accept("band") || accept("bands");
      for (const char* band : {"upper", "lower", "middle"})
        if (accept(band)) return accept("band"), bollinger(band);
      fail_here("say which Bollinger band: upper, middle or lower");
    }
    if (w == "highest" || w == "lowest" || ((w == "high" || w == "low") && period)) {
      const bool high = w[0] == 'h';
      if (w == "highest") accept("high");
      if (w == "lowest") accept("low");
      // "highest high of the last 20 bars"
      if (!period && accept("of")) {
        while (peek() == "the" || peek() == "last" || peek() == "past" || peek() == "previous" || peek() == "prior")
          ++i_;
        if (is_number(peek())) {
          period = whole(std::stod(peek()), "breakout length");
          ++i_;
          if (is_unit(peek())) ++i_;
        }
      }
      if (!period) fail_here("the breakout needs a length, e.g. '20-day high'");
      return json::object{{"indicator", high ? "highest_high" : "lowest_low"}, {"period", *period}};
    }
    if (period) fail_here("a length is given to something that is not an indicator");
    if (w == "price" || w == "it" || w == "close" || w == "stock" || w == "closing" || w == "last") {
      if (w == "closing" || w == "last") accept("price");
      if (w == "close") accept("price");
      return json::object{{"indicator", "close"}};
    }
    if (w == "open" || w == "high" || w == "low") return accept("price"), json::object{{"indicator", w}};
    --i_;
    fail_here("unknown indicator or value");
  }
};

enum class Kind { none, long_entry, short_entry, entry, exit };

// Which rule a verb starts, looking at the words between it and "when".
Kind trigger_kind(const Tokens& t, std::size_t verb, std::size_t when) {
  const std::string& v = t[verb];
  const auto has = [&](const char* word) {
    return std::find(t.begin() + static_cast<std::ptrdiff_t>(verb), t.begin() + static_cast<std::ptrdiff_t>(when),
                     word) != t.begin() + static_cast<std::ptrdiff_t>(when);
  };
  if (v == "buy") return has("cover") || has("back") ? Kind::exit : Kind::long_entry;
  if (v == "sell") return has("short") ? Kind::short_entry : Kind::exit;
  if (v == "short") return Kind::short_entry;
  if (v == "long") return Kind::long_entry;
  if (v == "go" || v == "open" || v == "enter" || v == "entry" || v == "get") {
    if (v == "get" && has("out")) return Kind::exit;
    if (has("short")) return Kind::short_entry;
    if (has("long")) return Kind::long_entry;
    return v == "go" || v == "get" ? Kind::none : Kind::entry;
  }
  if (v == "exit" || v == "cover" || v == "close") return Kind::exit;
  return Kind::none;
}

struct Trigger {
  Kind kind;
  std::size_t verb;     // first token of the trigger
  std::size_t begin;    // first token of its conditions
};

}  // namespace

Rules read_rules(const std::string& text) {
  const Tokens t = tokenize(text);
  std::vector<Trigger> triggers;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // "close" is also the price column: as a verb it is followed closely by "when".
    const std::size_t reach = t[i] == "close" ? 4 : 10;
    for (std::size_t j = i + 1; j < t.size() && j <= i + reach && !is_separator(t[j]); ++j) {
      if (!is_when(t[j])) continue;
      const Kind kind = trigger_kind(t, i, j);
      if (kind != Kind::none) {
        triggers.push_back({kind, i, j + 1});
        i = j;
      }
      break;
    }
  }
  // "When RSI drops below 30, buy": the condition comes first.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!(t[i] == "when" || t[i] == "if") || (i > 0 && !is_separator(t[i - 1]))) continue;
    std::size_t comma = i + 1;
    while (comma < t.size() && !is_separator(t[comma])) ++comma;
    if (comma + 1 >= t.size() || t[comma] != ",") continue;
    Kind kind = trigger_kind(t, comma + 1, std::min(t.size(), comma + 4));
    if (kind == Kind::none) continue;
    const bool taken = std::any_of(triggers.begin(), triggers.end(), [&](const Trigger& tr) {
      return tr.verb > i && tr.verb <= comma + 1;
    });
    if (taken) continue;
    triggers.push_back({kind, i, i + 1});
  }
  std::sort(triggers.begin(), triggers.end(), [](const Trigger& a, const Trigger& b) { return a.verb < b.verb; });

  Rules rules;
  std::set<std::string> directions;
  for (std::size_t k = 0; k < triggers.size(); ++k) {
    const Trigger& tr = triggers[k];
    const std::size_t limit = k + 1 < triggers.size() ? triggers[k + 1].verb : t.size();
    // The conditions end at a sentence break, or a comma not followed by and/or.
    std::size_t end = tr.begin;
    int depth = 0;
    for (; end < limit; ++end) {
      if (t[end] == "(") ++depth;
      if (t[end] == ")") --depth;
      if (depth == 0 && is_separator(t[end]) &&
          !(t[end] == "," && end + 1 < limit && (t[end + 1] == "and" || t[end + 1] == "or")))
        break;
    }
    // Skip the comma of a continued condition list.
    Tokens span;
    for (std::size_t i = tr.begin; i < end; ++i)
      if (!(t[i] == "," && i + 1 < end && (t[i + 1] == "and" || t[i + 1] == "or"))) span.push_back(t[i]);
    const bool exit = tr.kind == Kind::exit;
    if (tr.kind == Kind::long_entry) directions.insert("long");
    if (tr.kind == Kind::short_entry) directions.insert("short");
    json::array alternatives = ConditionReader(span, 0, span.size(), exit ? "exit" : "entry").read();
    json::array& rule = exit ? rules.exit : rules.entry;
    for (auto& a : alternatives) rule.push_back(std::move(a));
  }
  if (directions.size() > 1)
    throw StrategyParseError("both long and short entries found; a strategy trades one direction");
  rules.direction = directions.empty() ? "long" : *directions.begin();
  return rules;
}

}  // namespace vantrel::prompt
