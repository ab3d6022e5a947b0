// Conditions in a trader's words; see condition_reader.hpp.
#include "condition_reader.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace vantrel::prompt {

namespace json = boost::json;

namespace {

bool up_word(const std::string& w) { return in(w, {"above", "over", "up", "upward", "upwards", "higher"}); }
bool down_word(const std::string& w) { return in(w, {"below", "under", "beneath", "down", "downward", "downwards", "lower"}); }

json::object value_operand(double x) { return json::object{{"indicator", "value"}, {"value", x}}; }
json::object column(const char* name) { return json::object{{"indicator", name}}; }
json::object column(const std::string& name) { return column(name.c_str()); }

// The bar size a word of one period names ("week's", "months"), or "".
std::string bar_period_word(const std::string& w) {
  if (in(w, {"week's", "weeks", "week"})) return "1 week";
  if (in(w, {"month's", "months", "month"})) return "1 month";
  return "";
}

// Words that start a value: a cross followed by one is a cross of that value.
bool operand_word(const std::string& w) {
  return is_number(w) || in(w, {"the", "its", "sma", "ema", "ma", "rsi", "macd", "signal", "close", "price", "zero",
                                "upper", "lower", "middle", "mid", "bb", "bollinger", "it", "high", "low", "open"});
}

// What a value is measured in: lines on the price scale compare with each
// other; an RSI compares with an RSI or a number, never with a price.
std::string scale_of(const json::object& o) {
  const std::string kind(o.at("indicator").as_string());
  if (in(kind, {"rsi", "macd", "atr", "value"})) return kind;
  return "price";
}

std::string scale_name(const std::string& scale) {
  if (scale == "rsi") return "an RSI";
  if (scale == "macd") return "a MACD";
  if (scale == "atr") return "an ATR";
  return "a price";
}

std::string flipped(const std::string& op) {
  if (op == "above" || op == "crosses_above") return "crosses_below";
  return "crosses_above";
}

// Whether `left op right` holds on (almost) every bar by the bar's own shape:
// its close and open lie between its low and its high.
bool always_holds(const json::object& left, const std::string& op, const json::object& right) {
  const auto column_name = [](const json::object& o) -> std::string {
    if (o.contains("shift") || o.size() != 1) return "";
    const std::string name(o.at("indicator").as_string());
    return in(name, {"close", "open", "high", "low"}) ? name : "";
  };
  const std::string l = column_name(left), r = column_name(right);
  if (l.empty() || r.empty() || l == r) return false;
  if (op == "above" || op == "crosses_above") return l == "high" || r == "low";
  if (op == "below" || op == "crosses_below") return l == "low" || r == "high";
  return false;
}

}  // namespace

ConditionReader::ConditionReader(const Tokens& tokens, std::size_t from, std::size_t to, Referents& referents,
                                 const std::string& timeframe)
    : t_(tokens), i_(from), end_(to), ref_(referents), timeframe_(timeframe) {}

const std::string& ConditionReader::peek(std::size_t ahead) const {
  static const std::string none;
  return i_ + ahead < end_ ? t_[i_ + ahead] : none;
}

bool ConditionReader::accept(const std::string& word) {
  if (peek() != word) return false;
  ++i_;
  return true;
}

bool ConditionReader::accept_any(std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (accept(w)) return true;
  return false;
}

void ConditionReader::skip_fillers() {
  // "that one" is a value: the one just compared with.
  while (in(peek(), {"the", "a", "an", "that", "also", "still", "then", "just"}) && !(peek() == "that" && peek(1) == "one")) ++i_;
}

void ConditionReader::fail(const std::string& what) const { throw Unread{what, i_}; }

int ConditionReader::whole(double x, const char* what) const {
  // The range first: a double beyond int has no int to compare with.
  if (!(x >= 1 && x <= std::numeric_limits<int>::max()) || x != std::floor(x))
    fail(std::string("the ") + what + " must be a whole number of bars");
  return static_cast<int>(x);
}

// "14 days", "20 bars", "30 minutes": a length in bars, or nullopt when `unit`
// is no length. A length in days on hourly bars is not a number of bars.
std::optional<int> ConditionReader::in_bars(const std::string& number, const std::string& unit) const {
  if (!is_number(number) || !is_length_unit(unit)) return std::nullopt;
  const int count = whole(std::stod(number), "length");
  const std::optional<int> bars = prompt::bars_in(count, unit, timeframe_);
  if (!bars && in(unit, {"day", "days", "d", "session", "sessions"})) fail("a length in days on '" + timeframe_ + "' bars");
  if (!bars && in(unit, {"week", "weeks", "wk", "wks", "w"})) fail("a length in weeks on '" + timeframe_ + "' bars");
  if (!bars && in(unit, {"month", "months", "mo"})) fail("a length in months on '" + timeframe_ + "' bars");
  if (!bars) fail("a length of " + number + " " + unit + " on '" + timeframe_ + "' bars is not a whole number of bars");
  return bars;
}

// "50-day", "20-bar", "50d", "10 wk": a length with its unit.
std::optional<int> ConditionReader::length_word() {
  // "10 days ago" is a shift, not a length.
  if (peek(2) == "ago") return std::nullopt;
  const std::optional<int> n = in_bars(peek(), peek(1));
  if (n) i_ += 2;
  return n;
}

// "(period 20, width 2.5)", "with period 20 and width 2", "(20 period, 2 standard deviations)":
// each setting said with its name. Nothing is read unless every number has its name.
std::vector<double> ConditionReader::named_settings() {
  const std::size_t start = i_;
  const bool parenthesis = accept("(");
  // "with a 10-period, 1.5 width setting", "using the usual 20 periods", "over 20 bars with width 2".
  if (!parenthesis && in(peek(), {"with", "using", "over"})) {
    ++i_;
    accept_any({"a", "the"});
    accept_any({"usual", "standard", "default"});
  }
  std::optional<double> length, width;
  const auto take = [](std::optional<double>& into, const std::string& number) {
    if (into) return false;
    into = std::stod(number);
    return true;
  };
  bool read = true;
  for (std::size_t before_joint = i_; read;) {
    const bool length_name = in(peek(), {"period", "length", "lookback", "len"});
    const bool width_name = in(peek(), {"width", "deviation", "deviations", "std", "stdev", "sd", "multiplier", "mult"}) ||
                            (peek() == "standard" && in(peek(1), {"deviation", "deviations"}));
    if (length_name || width_name) {
      i_ += peek() == "standard" ? 2 : 1;
      if (t_[i_ - 1] == "std") accept_any({"dev", "devs"});  // "std dev 2"
      accept_any({"of", "=", ":", "is"});
      read = is_number(peek()) && take(length_name ? length : width, peek());
      ++i_;
      if (read && width_name) width_unit();  // "a width of 2.5 standard deviations"
    } else if (is_number(peek()) && in(peek(1), {"standard", "deviations", "deviation", "std", "sd"})) {
      read = take(width, peek());
      i_ += peek(1) == "standard" ? 3 : 2;
    } else if (is_number(peek()) && in(peek(1), {"width", "multiplier", "mult"})) {
      read = take(width, peek());  // "a 1.5 width setting"
      i_ += 2;
      accept_any({"setting", "settings"});
    } else if (const auto n = is_number(peek()) && is_length_unit(peek(1)) ? in_bars(peek(), peek(1)) : std::nullopt) {
      read = take(length, std::to_string(*n));
      i_ += 2;
      accept_any({"length", "lookback", "window"});  // "with a 3 period length"
    } else if (length || width) {
      // "with length 50 and RSI above 50": the settings ended before the joint.
      i_ = before_joint;
      break;
    } else {
      read = false;
    }
    before_joint = i_;
    // "20 periods but a width of 2.5", "over 20 bars with width 2": one more setting.
    if (!accept(",") && !accept_any({"and", "but", "with"})) break;
    accept_any({"a", "the"});  // "with 20 periods and a width of 2.5"
  }
  if (read && parenthesis) read = accept(")");
  // A width alone has no length to go with: the other readers, or the refusal, have it.
  if (!read || !length) {
    i_ = start;
    return {};
  }
  std::vector<double> values{*length};
  if (width) values.push_back(*width);
  return values;
}

// Settings after an indicator's name: "(20, 2)", a bare "50", "over 14 periods",
// "with 20 periods and 2.5 standard deviations".
std::vector<double> ConditionReader::settings() {
  if (std::vector<double> named = named_settings(); !named.empty()) return named;
  std::vector<double> values;
  // "(death cross)", "(close > prior 20 highs)": words in parentheses are no settings, and are left for
  // the readers after.
  if (peek() == "(" && !is_number(peek(1))) return values;
  if (peek() == "(") {
    std::size_t k = 1;
    while (is_number(peek(k))) {
      values.push_back(std::stod(peek(k)));
      ++k;
      if (peek(k) == "," || peek(k) == "/") ++k;
    }
    if (peek(k) != ")" || values.empty()) fail("unreadable indicator settings");
    i_ += k + 1;
    return values;
  }
  if (is_number(peek()) && peek(1) != "ago" && peek(2) != "ago") {
    values.push_back(std::stod(peek()));
    ++i_;
    if (!in(peek(), {"deviations", "deviation", "standard", "std", "sd"})) {
      if (const auto n = in_bars(t_[i_ - 1], peek())) values.back() = *n, ++i_;
    }
    return values;
  }
  // "with a period of 10", "using a length of 21"
  if (in(peek(), {"with", "using"}) && in(peek(1), {"a", "the"}) && in(peek(2), {"period", "length", "lookback"}) &&
      peek(3) == "of" && is_number(peek(4))) {
    values.push_back(std::stod(peek(4)));
    i_ += 5;
    return values;
  }
  // "over 14 periods", "with 21 periods", "of 14 days", "with a 20 period and 2.5 standard deviations"
  const std::size_t article = peek(1) == "a" && is_number(peek(2)) ? 1 : 0;
  if (const auto n = in(peek(), {"over", "with", "of", "using"}) ? in_bars(peek(1 + article), peek(2 + article)) : std::nullopt) {
    values.push_back(*n);
    i_ += 3 + article;
    if (peek() == "and" && is_number(peek(1)) && in(peek(2), {"standard", "deviations", "deviation", "std"})) {
      values.push_back(std::stod(peek(1)));
      i_ += 3;
      accept_any({"deviations", "deviation"});
    }
  }
  return values;
}

// The settings of an indicator that has one length: in "RSI(7, 2)" the 2 would be dropped unread.
std::vector<double> ConditionReader::one_length(const char* what) {
  const std::size_t start = i_;
  std::vector<double> values = settings();
  if (values.size() > 1) {
    i_ = start;
    fail(std::string(what) + " takes one length, e.g. (14)");
  }
  return values;
}

json::object ConditionReader::moving_average(const char* kind, std::optional<int> length) {
  const std::vector<double> after = one_length("a moving average");
  if (!after.empty()) length = whole(after.front(), "moving-average length");
  // "sell when it gets back to the SMA": the one such average named before.
  if (!length) {
    std::set<int> named;
    for (const json::object& c : ref_.history)
      for (const char* side : {"left", "right"})
        if (c.at(side).at("indicator") == kind) named.insert(static_cast<int>(c.at(side).at("period").as_int64()));
    if (named.size() == 1) length = *named.begin();
    // "the fast EMA crosses below the slow EMA" after two EMAs were named: the shorter and the longer.
    for (std::size_t k = 2; named.size() == 2 && k <= 4 && k <= i_; ++k) {
      const std::string& w = t_[i_ - k];
      if (w == "fast" || w == "slow") {
        length = w == "fast" ? *named.begin() : *named.rbegin();
        break;
      }
      if (!in(w, {"exponential", "simple", "moving", "average"})) break;
    }
    // "12-month sma: close > sma -> in": the one named on its own before.
    if (named.empty() && ref_.subject && ref_.subject->at("indicator") == kind && !ref_.subject->contains("shift"))
      length = static_cast<int>(ref_.subject->at("period").as_int64());
  }
  if (!length) fail(std::string("the ") + (kind[0] == 's' ? "SMA" : "EMA") + " needs a length, e.g. '50-day SMA'");
  return json::object{{"indicator", kind}, {"period", *length}};
}

void ConditionReader::macd_lengths() {
  std::vector<double> values;
  if (peek() == "(") {
    values = settings();
  } else if (is_number(peek())) {
    // "MACD 12/26/9", "macd 12 26 9": three lengths in a row.
    std::size_t k = 0;
    while (values.size() < 3 && is_number(peek(k))) {
      values.push_back(std::stod(peek(k)));
      ++k;
      if (values.size() < 3 && in(peek(k), {"/", ","}) && is_number(peek(k + 1))) ++k;
    }
    if (values.size() != 3 || is_number(peek(k)) || is_length_unit(peek(k))) return;
    i_ += k;
  } else {
    return;
  }
  if (values.size() != 3) fail("MACD takes three lengths, e.g. MACD(12, 26, 9)");
  ref_.last_macd = json::object{{"fast", whole(values[0], "MACD fast length")},
                                {"slow", whole(values[1], "MACD slow length")},
                                {"signal", whole(values[2], "MACD signal length")}};
}

json::object ConditionReader::macd(const std::string& output) {
  json::object o{{"indicator", "macd"}, {"fast", 12}, {"slow", 26}, {"signal", 9}, {"output", output}};
  if (ref_.last_macd) {
    o["fast"] = ref_.last_macd->at("fast");
    o["slow"] = ref_.last_macd->at("slow");
    o["signal"] = ref_.last_macd->at("signal");
  }
  return o;
}

// Whether the condition ends at the word: what follows it is another condition, a rule's side or nothing.
bool ConditionReader::condition_ends(std::size_t ahead) const {
  return in(peek(ahead), {"", ",", ".", ";", ")", "and", "or", "then", "->", "=>", ":", "-", "buy", "sell", "long",
                          "short", "exit", "cover", "out", "i", "we"});
}

// "upper band 20 2", "lower band 20/2": the length and the width in a row after the band's name, where
// the condition ends. A second number that is no width (above 5), or words after it ("20/2 bars
// later"), leave them unread.
std::vector<double> ConditionReader::band_numbers_in_a_row() {
  const std::size_t joint = peek(1) == "/" ? 1 : 0;
  const std::string &length = peek(), &width = peek(1 + joint);
  if (!is_number(length) || !is_number(width) || !condition_ends(2 + joint)) return {};
  const double w = std::stod(width);
  if (!(w > 0 && w <= 5)) return {};
  i_ += 2 + joint;
  return {std::stod(length), w};
}

// "2.5 standard deviations", "2 std devs", "2 sigma": the unit of a width said by its name ("a width of
// 2.5 standard deviations"), read past.
void ConditionReader::width_unit() {
  if (peek() == "standard" && in(peek(1), {"deviation", "deviations"})) i_ += 2;
  else if (in(peek(), {"std", "stdev", "stdevs", "sd", "sds"})) ++i_, accept_any({"dev", "devs", "deviation", "deviations"});
  else accept_any({"deviation", "deviations", "sigma", "sigmas"});
}

// "the upper band with a width of 2.5", "(width 2.5)", "with 2.5 standard deviations": a width without
// a length, or nullopt.
std::optional<double> ConditionReader::band_width_alone() {
  const std::size_t start = i_;
  const bool parenthesis = accept("(");
  if (accept_any({"with", "using", "at"})) accept_any({"a", "the"});
  std::optional<double> width;
  if (in(peek(), {"width", "multiplier", "mult"}) || (peek() == "standard" && in(peek(1), {"deviation", "deviations"}))) {
    i_ += peek() == "standard" ? 2 : 1;
    accept_any({"of", "=", ":", "is"});
    if (is_number(peek())) width = std::stod(peek()), ++i_, width_unit();
  } else if (is_number(peek()) && in(peek(1), {"standard", "deviations", "deviation", "std", "sd", "stdev", "sigma"})) {
    width = std::stod(peek());
    i_ += 2;
    accept_any({"deviation", "deviations"});
  }
  if (width && parenthesis && !accept(")")) width.reset();
  if (!width) i_ = start;
  return width;
}

json::object ConditionReader::bands(const std::string& output, std::optional<int> length) {
  accept("bollinger");
  accept_any({"band", "bands", "bb"});
  // "(width 2.5)": a width alone in parentheses, which the settings would take for a length.
  std::optional<double> width_alone = peek() == "(" && !length ? band_width_alone() : std::nullopt;
  std::vector<double> values = width_alone ? std::vector<double>{} : settings();
  if (!values.empty() && t_[i_ - 1] == ")") accept("band");  // "the lower BB(20, 2) band"
  if (!width_alone && (values.empty() || (values.size() == 1 && is_number(t_[i_ - 1]) && !length))) {
    const std::size_t at = i_;
    if (values.size() == 1) i_ -= 1;  // the bare length read, and the width after it
    if (std::vector<double> both = band_numbers_in_a_row(); !both.empty()) values = both;
    else i_ = at;
  }
  if (values.empty() && !length) {
    if (!width_alone) width_alone = band_width_alone();
    if (const std::optional<double> width = width_alone) {
      // The length is the one named before, or the usual 20; a second width for those bands is refused.
      const int period = ref_.last_bands ? static_cast<int>(ref_.last_bands->at("period").as_int64()) : 20;
      if (ref_.last_bands && ref_.last_bands->at("width").to_number<double>() != *width)
        fail("two different widths for the Bollinger Bands: say each band's length and width");
      values = {static_cast<double>(period), *width};
    }
  }
  if (values.empty() && length) values.push_back(*length);
  // "of those bands", "of those same bands": the bands named before; "of the 20-day Bollinger Bands",
  // "of the Bollinger Bands (20, 2)": bands of those settings.
  if (values.empty() && !length && peek() == "of" && in(peek(1), {"those", "these", "the"})) {
    const std::size_t at = i_;
    i_ += 2;
    const bool same = accept("same") || in(t_[at + 1], {"those", "these"});
    const std::optional<int> n = same ? std::nullopt : length_word();
    accept("bollinger");
    const bool named = accept_any({"bands", "band", "bb"});
    if (n && !named) i_ = at;
    else if (n) values.push_back(*n);
    else if (named && !same) values = settings();
  }
  json::object o{{"indicator", "bollinger"}, {"period", 20}, {"width", 2.0}, {"output", output}};
  if (!values.empty()) {
    o["period"] = whole(values[0], "Bollinger length");
    if (values.size() > 1) o["width"] = values[1];
    ref_.last_bands = json::object{{"period", o["period"]}, {"width", o["width"]}};
  } else if (ref_.last_bands) {
    o["period"] = ref_.last_bands->at("period");
    o["width"] = ref_.last_bands->at("width");
  }
  return o;
}

// "3 bars ago", "from 20 bars ago", "of 60 days ago".
std::optional<int> ConditionReader::shift_after() {
  std::size_t k = in(peek(), {"from", "of"}) ? 1 : 0;
  if (in(peek(k), {"the"})) ++k;
  // "the close of 12 weeks before": "before" with nothing after it is "ago".
  const bool before = k > 0 && peek(k + 2) == "before" && condition_ends(k + 3);
  if (peek(k + 2) != "ago" && !before) return std::nullopt;
  const std::optional<int> n = in_bars(peek(k), peek(k + 1));
  if (n) i_ += k + 3;
  return n;
}

// A value, with what may stand around it: "a rising 200-day SMA" (the value,
// and that it rose over the last bar), "RSI(14) 5 bars ago" (its value then).
std::optional<json::object> ConditionReader::operand() {
  const std::size_t start = i_;
  while (in(peek(), {"the", "a", "an", "its"})) ++i_;
  std::optional<std::string> slope;
  if (in(peek(), {"rising", "increasing", "upsloping", "climbing"})) slope = "above";
  if (in(peek(), {"falling", "decreasing", "declining", "downsloping"})) slope = "below";
  if ((peek() == "upward" || peek() == "up") && peek(1) == "sloping") slope = "above", ++i_;
  if ((peek() == "downward" || peek() == "down") && peek(1) == "sloping") slope = "below", ++i_;
  if (slope) {
    ++i_;
    const std::optional<json::object> o = single_operand();
    if (o && in(std::string(o->at("indicator").as_string()), {"sma", "ema", "rsi", "macd", "atr", "bollinger"})) {
      json::object before = *o;
      before["shift"] = 1;
      pending_.push_back(json::object{{"left", *o}, {"op", *slope}, {"right", before}});
      return o;
    }
  }
  i_ = start;
  std::optional<json::object> o = single_operand();
  if (o && o->at("indicator") != "value" && !o->contains("shift"))
    if (const auto shift = shift_after()) (*o)["shift"] = *shift;
  if (o && o->at("indicator") != "value") said_again_in_parentheses(*o);
  return o;
}

// "the 20-day high (the highest high of the 20 days before today)": the value just read, said again in
// parentheses, is read past. Anything else in them, even one setting apart, is left for the readers
// after, and nothing read on the way counts.
void ConditionReader::said_again_in_parentheses(const json::object& value) {
  if (peek() != "(") return;
  const std::size_t at = i_;
  const Referents referents = ref_;
  const bool bare_length = bare_length_;
  const std::optional<std::string> the_number = the_number_;
  const std::optional<std::string> bare_number = bare_number_;
  const std::size_t pending = pending_.size();
  ++i_;
  std::optional<json::object> again;
  try {
    again = single_operand();
  } catch (const Unread&) {
  }
  if (again && *again == value && accept(")")) return;
  i_ = at;
  ref_ = referents;
  bare_length_ = bare_length;
  the_number_ = the_number;
  bare_number_ = bare_number;
  pending_.resize(pending);
}

// "buy above the 55-day high (close > prior 55 highs)", "50 sma crosses under 200 sma (death cross)": the
// conditions just read, or all those of the alternative, said again in parentheses, are read past. Parentheses that say anything else,
// or say it another way, are left for the readers after (and refused).
void ConditionReader::said_again_in_parentheses(const json::array& all, std::size_t from) {
  if (peek() != "(" || from >= all.size()) return;
  std::size_t close = i_ + 1;
  for (int depth = 1; close < end_; ++close) {
    if (t_[close] == "(") ++depth;
    if (t_[close] == ")" && --depth == 0) break;
  }
  if (close >= end_) return;
  Referents referents = ref_;  // what the words inside name counts for nothing after them
  json::array again;
  try {
    ConditionReader inside(t_, i_ + 1, close, referents, timeframe_);
    again = inside.read();
  } catch (const Unread&) {
    return;
  }
  // The last condition (or the few read together), or every condition of the alternative so far.
  const auto same = [&](std::size_t first) {
    if (again.size() != 1 || again[0].as_array().size() != all.size() - first) return false;
    return std::all_of(again[0].as_array().begin(), again[0].as_array().end(), [&](const json::value& c) {
      return std::find(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(), c) != all.end();
    });
  };
  if (same(from) || same(0)) i_ = close + 1;
}

std::optional<json::object> ConditionReader::single_operand() {
  bare_length_ = false;
  while (in(peek(), {"the", "its", "a", "an", "price's", "fast", "slow", "standard", "current", "today's", "todays",
                     "prior", "previous", "prev", "last"}) &&
         !(peek() == "current" && (!bar_period_word(peek(1)).empty() || in(peek(1), {"bar's", "candle's"}))) &&
         !((in(peek(), {"prior", "previous", "prev", "last"})) &&
           (in(peek(1), {"close", "high", "low", "open"}) || in(peek(1), {"bar's", "candle's", "day's"}) ||
            !bar_period_word(peek(1)).empty() ||
            (in(peek(1), {"bar", "candle", "day"}) && in(peek(2), {"close", "high", "low", "open"})))))
    ++i_;
  if (peek() == "$" && is_number(peek(1))) ++i_;  // "$150" is the number 150
  const std::string w = peek();
  if (w.empty()) return std::nullopt;

  // The bar itself: "this week's close" on weekly bars, "this bar's low" on any.
  if (in(w, {"this", "current"}) && in(peek(2), {"close", "high", "low", "open"})) {
    const bool any_bar = in(peek(1), {"bar's", "candle's"});
    const std::string period = bar_period_word(peek(1));
    if (any_bar || !period.empty()) {
      if (!any_bar && timeframe_ != period) fail("'" + w + " " + peek(1) + "' on '" + timeframe_ + "' bars is not the bar itself");
      i_ += 2;
      const std::string col = peek();
      ++i_;
      return column(col);
    }
  }

  // "crosses up the level 40", "the 70 line": a level named so.
  if (w == "level" && is_number(peek(1)) && !is_length_unit(peek(2))) {
    i_ += 2;
    return value_operand(std::stod(t_[i_ - 1]));
  }
  // "the day's low" on daily bars, "the bar's high" on any: the bar's column.
  if (in(w, {"bar's", "candle's", "day's", "hour's", "week's", "month's"}) && in(peek(1), {"close", "high", "low", "open"})) {
    const std::string period = w == "day's" ? "1 day" : w == "hour's" ? "1 hour" : bar_period_word(w);
    if (!period.empty() && timeframe_ != period) fail("'the " + w + " " + peek(1) + "' on '" + timeframe_ + "' bars is not the bar's");
    i_ += 2;
    return column(t_[i_ - 1]);
  }
  // "above that same level": the value just compared with.
  if (in(w, {"that", "the"}) && peek(1) == "same" && peek(2) == "level" && ref_.last) {
    i_ += 3;
    return ref_.last->at("right").as_object();
  }
  // "that average", "the same band", "that level": the last such value named.
  if (in(w, {"that", "this", "same", "those"})) {
    std::size_t k = 1;
    if (peek(k) == "moving") ++k;
    // "that lowest low", "that highest high": the breakout level named last.
    if (in(peek(k), {"highest", "lowest"}) && peek(k + 1) == (peek(k) == "highest" ? "high" : "low")) ++k;
    const std::string& noun = peek(k);
    std::vector<const char*> kinds;
    if (in(noun, {"average", "ma", "avg"})) kinds = {"sma", "ema"};
    if (noun == "sma") kinds = {"sma"};
    if (noun == "ema") kinds = {"ema"};
    if (in(noun, {"band", "bands"})) kinds = {"bollinger"};
    if (in(noun, {"level", "threshold", "mark"}) && k == 1) kinds = {"value"};
    // "above 30 ... below that line", "above the 40-week SMA ... below that line": a level or an average.
    if (noun == "line" && k == 1) kinds = {"value", "sma", "ema"};
    if (in(noun, {"high", "low"}) && (k == 1 || in(peek(k - 1), {"highest", "lowest"})))
      kinds = {noun == "high" ? "highest_high" : "lowest_low"};
    // "yesterday's close is below the close 2 days ago, and that one was below ...": the price just
    // compared with. After a line ("... above the 50 EMA, and that one ...") it could be either side.
    if (noun == "one" && k == 1 && w == "that") {
      const bool price_before = ref_.last && in(std::string(ref_.last->at("right").at("indicator").as_string()), {"close", "open", "high", "low"}) &&
                                in(std::string(ref_.last->at("left").at("indicator").as_string()), {"close", "open", "high", "low"});
      if (!price_before) fail("'that one' could be either value compared before: name it");
      i_ += 2;
      return ref_.last->at("right").as_object();
    }
    if (!kinds.empty()) {
      for (auto c = ref_.history.rbegin(); c != ref_.history.rend(); ++c)
        for (const char* side : {"right", "left"}) {
          const json::object& o = c->at(side).as_object();
          for (const char* kind : kinds)
            if (o.at("indicator") == kind) {
              i_ += k + 1;
              return o;
            }
        }
      fail("'" + w + " " + noun + "' refers to nothing named before");
    }
  }

  // "it": what the text is about.
  if (w == "it" || w == "it's") {
    // "the low is below the lower band but the close is above it": after a
    // comparison, "it" may be the price the rule is about or the line just
    // compared with; the reader does not guess.
    const bool compared_with = i_ > 0 && in(t_[i_ - 1], {"above", "below", "over", "under", "than", "through", "crosses"});
    if (compared_with && first_left_ && ref_.last && in(std::string(first_left_->at("indicator").as_string()), {"close", "open", "high", "low"}) &&
        !in(std::string(ref_.last->at("right").at("indicator").as_string()), {"value", "close", "open", "high", "low"}) &&
        ref_.last->at("left") == json::value(*first_left_)) {
      // "the low is below the lower band but the close is above it": the close is above the low of
      // its own bar on almost every bar, so only the line makes a condition. After a cross ("the low
      // dips below the band") the two may be one bar's wick or two events: that stays refused.
      const json::string& before = ref_.last->at("op").as_string();
      if ((before == "above" || before == "below") && comparing_left_ && comparing_op_ &&
          always_holds(*comparing_left_, *comparing_op_, *first_left_)) {
        ++i_;
        return ref_.last->at("right").as_object();
      }
      // "the low dips below the 100 EMA but the close stays above it": the wick of one bar through the
      // line, the close staying on the other side, is the low below the line at that bar's close.
      const bool stays = i_ >= 2 && in(t_[i_ - 2], {"stays", "stayed", "holds", "held", "remains", "remained", "closes", "closed"});
      const bool but = std::find(t_.begin() + static_cast<std::ptrdiff_t>(i_ >= 8 ? i_ - 8 : 0), t_.begin() + static_cast<std::ptrdiff_t>(i_), "but") !=
                       t_.begin() + static_cast<std::ptrdiff_t>(i_);
      const std::string column(first_left_->at("indicator").as_string());
      if (stays && but && comparing_left_ && comparing_op_ && always_holds(*comparing_left_, *comparing_op_, *first_left_) &&
          ((column == "low" && before == "crosses_below") || (column == "high" && before == "crosses_above"))) {
        ++i_;
        wick_ = *ref_.last;
        return ref_.last->at("right").as_object();
      }
      fail("'it' could be the price or the line compared with before: name it");
    }
    ++i_;
    // "It" is what the rule is about, or what the rule before was about.
    if (first_left_) return *first_left_;
    if (!ref_.subject) fail("'it' refers to nothing before it");
    return *ref_.subject;
  }

  // Earlier bars: "yesterday's close", "the previous bar's low", "prior close".
  if (in(w, {"yesterday's", "yesterdays", "yesterday", "prior", "previous", "prev", "last"})) {
    if (in(w, {"yesterday's", "yesterdays", "yesterday"}) && timeframe_ != "1 day")
      fail("'yesterday' on '" + timeframe_ + "' bars is not one bar back");
    ++i_;
    // "the previous bar's high", "the previous bar high"
    if (in(peek(), {"bar's", "candle's"}) || (in(peek(), {"bar", "candle"}) && in(peek(1), {"close", "high", "low", "open"})))
      ++i_;
    if (peek() == "day's" || (peek() == "day" && in(peek(1), {"close", "high", "low", "open"}))) {
      if (timeframe_ != "1 day") fail("'the previous day' on '" + timeframe_ + "' bars is not one bar back");
      ++i_;
    }
    // "last week's high" on weekly bars, "the prior month's close" on monthly ones.
    if (const std::string period = bar_period_word(peek()); !period.empty()) {
      if (timeframe_ != period) fail("'" + w + " " + peek() + "' on '" + timeframe_ + "' bars is not one bar back");
      ++i_;
    }
    const std::string col = peek();
    if (!in(col, {"close", "high", "low", "open"})) fail("expected close, high, low or open");
    ++i_;
    json::object o = column(col == "close" ? "close" : col == "high" ? "high" : col == "low" ? "low" : "open");
    o["shift"] = 1;
    return o;
  }

  // Named values without a length.
  if (w == "zero" || (w == "0" && peek(1) == "line")) {
    ++i_;
    accept("line");
    return value_operand(0);
  }
  if (in(w, {"centerline", "centreline"})) return ++i_, value_operand(0);

  // "the 5-minute RSI": on 5-minute bars the chart it is read on, not a length; on
  // other bars another bar size, which one backtest cannot mix.
  // A count that names no chart ("the 50-hour EMA", "a 100-hour SMA") is a length, counted in bars below.
  if (is_number(peek()) && in(peek(1), {"minute", "minutes", "min", "mins", "hour", "hours", "hr", "hrs", "h"}) &&
      !in(peek(2), {"high", "highs", "highest", "low", "lows", "lowest", "ago"}) &&
      (peek(1)[0] == 'h' ? in(peek(), {"1", "2", "3", "4", "6", "8", "12", "24"})
                         : in(peek(), {"1", "2", "3", "5", "10", "15", "20", "30", "45", "60", "90", "120", "180", "240"}))) {
    if (prompt::bars_in(whole(std::stod(peek()), "length"), peek(1), timeframe_) != 1)
      fail("a " + peek() + "-" + peek(1) + " value on '" + timeframe_ + "' bars: give its length in bars");
    i_ += 2;
  }
  std::optional<int> length = length_word();
  // "the standard 20-period, 2-deviation lower band": the width before the band's name.
  std::optional<double> width;
  if (const std::size_t k = length && peek() == "," ? 1 : 0;
      is_number(peek(k)) && in(peek(k + 1), {"deviation", "deviations", "std", "sd", "standard", "stdev", "sigma"})) {
    width = std::stod(peek(k));
    i_ += k + 2;
    accept_any({"deviation", "deviations"});
    if (!in(peek(), {"upper", "lower", "middle", "mid", "bollinger", "bb"}))
      fail("a width in standard deviations is a Bollinger Band's");
  }
  // The bands as named, with the width written before their name.
  const auto widened = [&](json::object o) {
    if (width) {
      o["width"] = *width;
      ref_.last_bands = json::object{{"period", o["period"]}, {"width", o["width"]}};
    }
    return o;
  };
  const std::string n = peek();
  if (!length && is_number(n)) {
    ++i_;
    // "close > the prior 55 highs": above every one of them is above the highest of them, and below the
    // prior lows below the lowest. The other way round they name no such value.
    if (in(peek(), {"highs", "lows"}) && i_ >= 2 && in(t_[i_ - 2], {"prior", "previous", "prev", "last"})) {
      const bool highs = peek() == "highs";
      if (!comparing_op_ || !(highs ? in(*comparing_op_, {"above", "crosses_above"}) : in(*comparing_op_, {"below", "crosses_below"})))
        fail("the prior " + n + " " + peek() + " are " + n + " values: compare with the " + (highs ? "highest" : "lowest") +
             " of them, e.g. 'the close is " + (highs ? "above the " + n + "-day high'" : "below the " + n + "-day low'"));
      ++i_;
      return json::object{{"indicator", highs ? "highest_high" : "lowest_low"}, {"period", whole(std::stod(n), "breakout length")}};
    }
    // "20 EMA", "200sma", "9ema": a length written straight before the name.
    if (in(peek(), {"sma", "ema", "ma", "rsi", "atr", "moving", "simple", "exponential"})) {
      length = whole(std::stod(n), "length");
    } else if (const auto named = average_named_before(std::stod(n)); named && i_ >= 2 && t_[i_ - 2] == "the") {
      // "the 20/50 EMA crossover ... buy when the 20 crosses above the 50": the average of that length.
      return *named;
    } else if (const auto kind = shared_average_ahead()) {
      // "the 20 and 50 EMA": the name after the last length goes with every one.
      return json::object{{"indicator", *kind}, {"period", whole(std::stod(n), "length")}};
    } else {
      // "the 200" alone: a price, or the 200-day average as traders say? Only the words after tell.
      if (i_ >= 2 && t_[i_ - 2] == "the" && !in(peek(), {"level", "line", "mark"})) the_number_ = n;
      if (i_ < 2 || t_[i_ - 2] != "$") bare_number_ = n;
      accept_any({"level", "line", "mark"});
      return value_operand(std::stod(n));
    }
  }
  const std::string name = peek();
  if (length) {
    // "the 20-day high", "the 50-day", "20d"
    if (in(name, {"high", "highs", "highest", "low", "lows", "lowest"})) {
      ++i_;
      accept_any({"high", "low"});
      return json::object{{"indicator", name[0] == 'h' ? "highest_high" : "lowest_low"}, {"period", *length}};
    }
    if (!in(name, {"sma", "ema", "ma", "rsi", "atr", "moving", "simple", "exponential", "average", "avg", "mavg",
                   "bollinger", "bb", "upper", "lower", "middle", "mid", "relative", "average", "macd", "smas",
                   "emas", "mas", "averages"})) {
      // "the 50-day and the 200-day EMA": the name after the last length goes with every one.
      if (const auto kind = shared_average_ahead()) return json::object{{"indicator", *kind}, {"period", *length}};
      // "the 10-day EMA crosses below the 30-day EMA ... crosses back above the 30-day": a cross back
      // is over the line crossed before.
      bool crossing_back = false;
      for (std::size_t k = i_; k > 0 && i_ - k < 6 && !in(t_[k - 1], {"and", "or", ",", "when", "if", "while"}); --k)
        crossing_back = crossing_back || t_[k - 1] == "back";
      if (const auto named = average_named_before(*length); named && crossing_back) return *named;
      // Else the bare "50-day" is the simple average (unless it pairs with another, see pair_named_before).
      bare_length_ = true;
      return json::object{{"indicator", "sma"}, {"period", *length}};
    }
  }
  if (name.empty()) fail("a value is missing");
  ++i_;
  if (in(name, {"sma", "ma", "mavg", "smas", "mas"})) return moving_average("sma", length);
  if (in(name, {"ema", "emas"})) return moving_average("ema", length);
  if (in(name, {"simple", "exponential", "moving", "average", "avg", "averages"})) {
    const bool exponential = name == "exponential";
    if (name != "moving" && name != "average" && name != "avg" && name != "averages") accept("moving");
    if (!in(name, {"average", "avg", "averages"}) && !accept_any({"average", "avg", "averages"}))
      fail("expected 'moving average'");
    accept("line");
    if (in(name, {"average", "avg"}) && accept("true")) {
      if (!accept("range")) fail("expected 'average true range'");
      const std::vector<double> after = one_length("the ATR");
      return json::object{{"indicator", "atr"}, {"period", after.empty() ? length.value_or(14) : whole(after[0], "ATR length")}};
    }
    return moving_average(exponential ? "ema" : "sma", length);
  }
  if (name == "rsi" || (name == "relative" && accept("strength") && accept("index"))) {
    const std::vector<double> after = one_length("the RSI");
    accept_any({"reading", "value"});  // "the RSI(2) reading is below 10"
    if (!after.empty()) length = whole(after[0], "RSI length");
    // "RSI(2) under 10 ... sell when RSI is over 70": a later mention takes the length named before.
    if (length) ref_.last_rsi_period = *length;
    return json::object{{"indicator", "rsi"}, {"period", length.value_or(ref_.last_rsi_period.value_or(14))}};
  }
  if (name == "atr" || name == "atrs") {
    const std::vector<double> after = one_length("the ATR");
    return json::object{{"indicator", "atr"}, {"period", after.empty() ? length.value_or(14) : whole(after[0], "ATR length")}};
  }
  if (name == "macd") {
    macd_lengths();
    // "the MACD histogram with MACD (12, 26, 9)": the lengths said again with the name, after the part.
    const auto lengths_after = [this] {
      macd_lengths();
      if (in(peek(), {"with", "using"}) && peek(1) == "macd" && peek(2) == "(") i_ += 2, macd_lengths();
    };
    if (accept("signal")) return accept("line"), lengths_after(), macd("signal");
    if (accept_any({"histogram", "hist"})) return lengths_after(), macd("histogram");
    accept("line");
    lengths_after();
    return macd("line");
  }
  if (name == "signal") return accept("line"), macd("signal");
  // "macd line above zero ... line below signal": "line" alone is the MACD line once a MACD is named.
  if (name == "line" && std::any_of(ref_.history.begin(), ref_.history.end(), [](const json::object& c) {
        return c.at("left").at("indicator") == "macd" || c.at("right").at("indicator") == "macd";
      }))
    return macd("line");
  if (name == "histogram" || name == "hist") {
    // "the histogram of the MACD (12, 26, 9)"
    if (peek() == "of" && (peek(1) == "macd" || (peek(1) == "the" && peek(2) == "macd"))) i_ += peek(1) == "macd" ? 2 : 3;
    macd_lengths();
    return macd("histogram");
  }
  if (in(name, {"upper", "lower"}) && peek() == "than") {
    --i_;  // "lower than": a comparison, not a band
    return std::nullopt;
  }
  if (in(name, {"upper", "lower", "middle", "mid"})) {
    const std::string band = name == "mid" ? "middle" : name;
    return widened(bands(band, length));
  }
  if (name == "bollinger" || name == "bb") {
    accept_any({"band", "bands"});
    std::vector<double> values = settings();
    for (const char* band : {"upper", "lower", "middle", "mid"})
      if (accept(band)) {
        accept("band");
        json::object o = bands(std::string(band) == "mid" ? "middle" : band, length);
        if (!values.empty()) {
          o["period"] = whole(values[0], "Bollinger length");
          if (values.size() > 1) o["width"] = values[1];
          ref_.last_bands = json::object{{"period", o["period"]}, {"width", o["width"]}};
        }
        return widened(o);
      }
    fail("say which Bollinger band: upper, middle or lower");
  }
  if (name == "highest" || name == "lowest") {
    const bool high = name == "highest";
    // "the highest price of the past 20 days": the highest high.
    if (!accept(high ? "high" : "low")) accept("price");
    // "lowest low prev 20 wks": the bars before, without "of", in chat.
    if (!length && (accept("of") || (in(peek(), {"prev", "previous", "prior", "last", "past"}) && is_number(peek(1))))) {
      bool back = false;  // "of the prior 5": a count of the bars before, without its unit
      for (; in(peek(), {"the", "last", "past", "previous", "prior", "prev"}); ++i_) back = back || peek() != "the";
      if ((length = in_bars(peek(), peek(1)))) i_ += 2;
      else if (back && is_number(peek()) && !is_length_unit(peek(1))) length = whole(std::stod(peek()), "breakout length"), ++i_;
      // "of the 20 days before today", "of the 10 bars before this one": the bars before the current one.
      if (length && peek() == "before") {
        const bool today = peek(1) == "today" && timeframe_ == "1 day";
        const std::size_t k = peek(1) == "the" || peek(1) == "this" ? 2 : 1;
        if (today) i_ += 2;
        else if (k == 2 && (in(peek(2), {"bar", "candle", "one"}) || (peek(1) == "the" && peek(2) == "current" && in(peek(3), {"bar", "candle"}))))
          i_ += peek(2) == "current" ? 4 : 3;
      }
    }
    // "highest high 40 bars", "lowest low (20)": the length after, in chat.
    if (!length && (length = in_bars(peek(), peek(1)))) i_ += 2;
    // "highest high (50)", "lowest low 20 or ...": a bare count after the name, where the condition
    // ends, is its length; a count of something else ("20 ago", "2 %", "10 times") is not.
    if (!length && peek() == "(" && is_number(peek(1)) && peek(2) == ")")
      length = whole(std::stod(peek(1)), "breakout length"), i_ += 3;
    if (!length && is_number(peek()) &&
        in(peek(1), {"", ",", ".", ";", ")", "and", "or", "then", "->", "=>", ":", "-", "buy", "sell", "long", "short",
                     "exit", "cover", "out"}))
      length = whole(std::stod(peek()), "breakout length"), ++i_;
    if (!length) fail("the breakout needs a length, e.g. '20-day high'");
    return json::object{{"indicator", high ? "highest_high" : "lowest_low"}, {"period", *length}};
  }
  if (length) fail("a length is given to something that is not an indicator");
  if (in(name, {"price", "close", "closing", "closes", "stock", "weekly", "daily", "monthly"})) {
    if (name == "weekly" && timeframe_ != "1 week") fail("a weekly value on '" + timeframe_ + "' bars");
    if (name == "daily" && timeframe_ != "1 day") fail("a daily value on '" + timeframe_ + "' bars");
    if (name == "monthly" && timeframe_ != "1 month") fail("a monthly value on '" + timeframe_ + "' bars");
    if (in(name, {"weekly", "daily", "monthly"}) && !accept("close")) fail("expected 'close'");
    if (name == "closing") accept("price");
    if (name == "close") accept("price");
    of_this_bar();
    json::object o = column("close");
    if (const auto shift = shift_after()) o["shift"] = *shift;
    else if (const auto back = close_before()) o["shift"] = *back;
    return o;
  }
  if (in(name, {"open", "high", "low"})) {
    json::object o = column(name == "open" ? "open" : name == "high" ? "high" : "low");
    of_this_bar();
    if (const auto shift = shift_after()) o["shift"] = *shift;
    return o;
  }
  --i_;
  return std::nullopt;
}

// "the close of the day" (daily bars), "the low of the bar", "the high of the current bar", "the close of
// this hour" (hourly bars), "of the same candle": the bar's own column, read past.
void ConditionReader::of_this_bar() {
  if (peek() != "of" || !in(peek(1), {"the", "this"})) return;
  std::size_t k = 2;
  if (peek(1) == "the" && in(peek(2), {"current", "same"})) ++k;
  const std::string& unit = peek(k);
  std::string period;
  if (unit == "day") period = "1 day";
  else if (unit == "hour") period = "1 hour";
  else if (in(unit, {"week", "month"})) period = bar_period_word(unit);
  else if (!in(unit, {"bar", "candle"})) return;
  if (!period.empty() && timeframe_ != period)
    fail("'of the " + unit + "' on '" + timeframe_ + "' bars is not one bar");
  i_ += k + 1;
}

// "yesterday's close was below the close the day before", "that one was below the close before
// it": the close one bar before the close it is compared with. nullopt when the words say no such thing.
std::optional<int> ConditionReader::close_before() {
  std::size_t k = 0;
  if (peek() == "the" && in(peek(1), {"day", "bar", "candle", "session"}) && peek(2) == "before") k = 3;
  else if (peek() == "before" && in(peek(1), {"it", "that"})) k = 2;
  if (k == 0) return std::nullopt;
  if (peek(1) == "day" && timeframe_ != "1 day") fail("'the day before' on '" + timeframe_ + "' bars is not one bar back");
  if (!comparing_left_ || comparing_left_->at("indicator") != "close")
    fail("the close before which? Compare it with a close, e.g. 'yesterday's close is below the close the day before'");
  i_ += k;
  return static_cast<int>(comparing_left_->contains("shift") ? comparing_left_->at("shift").as_int64() : 0) + 1;
}

// After a length without a name, at "and", "," or "&": the moving average named
// after the lengths that follow ("20 and 50 EMA", "50- and 200-day"), or nullopt.
std::optional<std::string> ConditionReader::shared_average_ahead() const {
  // "the 20/50 EMA", "50/200 golden cross": a pair of lengths sharing the name after them.
  if (peek() == "/" && is_number(peek(1))) {
    const std::string& name = is_length_unit(peek(2)) ? peek(3) : peek(2);
    if (in(name, {"ema", "emas", "exponential"})) return "ema";
    if (in(name, {"sma", "smas", "ma", "mas", "simple", "moving", "golden", "death"})) return "sma";
    return std::nullopt;
  }
  if (!in(peek(), {"and", ",", "&"})) return std::nullopt;
  std::size_t k = 0;
  bool length_after = false;
  while (in(peek(k), {"and", ",", "&", "the"}) || is_number(peek(k)) || (k > 0 && is_number(peek(k - 1)) && is_length_unit(peek(k)))) {
    length_after = length_after || is_number(peek(k));
    ++k;
  }
  if (!length_after) return std::nullopt;
  const std::string& name = peek(k);
  // "price > 200d and 20ema > 50ema": the named length opens a comparison of its own,
  // so its name says nothing about the lengths before it.
  if (in(peek(k + 1), {">", "<", ">=", "<=", "=>", "=<", "crosses", "is", "was", "stays", "holds", "rises", "falls",
                       "drops", "dips", "moves", "goes", "turns", "gets", "closes", "trades", "breaks", "reaches", "hits",
                       "tops", "exceeds", "x", "above", "below", "over", "under"}))
    return std::nullopt;
  if (in(name, {"ema", "emas", "exponential"})) return "ema";
  if (in(name, {"sma", "smas", "ma", "mas", "simple", "moving"})) return "sma";
  if (is_length_unit(peek(k - 1)) && !in(name, {"high", "highs", "low", "lows", "rsi", "atr", "highest", "lowest"}))
    return "sma";  // "the 50- and 200-day": bare lengths are simple averages
  return std::nullopt;
}

// "ema(20) x ema(50) long", "short when the 10 SMA crosses the 40 SMA": a cross without a way, of
// a faster average (named first) with a slower one, in a rule of one side, is the fast one crossing
// up for a long and down for a short. Named slow first, which way is meant is not plain.
std::optional<std::string> ConditionReader::fast_over_slow(const std::vector<json::object>& lefts, const json::object& right) const {
  if (!cross_way_ || lefts.size() != 1) return std::nullopt;
  const json::object& left = lefts.front();
  // "macd x signal -> long": the MACD line is the faster of the two.
  if (left.at("indicator") == "macd" && right.at("indicator") == "macd" && left.at("output") == "line" &&
      right.at("output") == "signal")
    return cross_way_;
  const auto average = [](const json::object& o) {
    return in(std::string(o.at("indicator").as_string()), {"sma", "ema"}) && !o.contains("shift");
  };
  if (!average(left) || !average(right)) return std::nullopt;
  if (left.at("period").to_number<double>() >= right.at("period").to_number<double>()) return std::nullopt;
  return cross_way_;
}

// The two averages of the lengths of `left` and `right` (bare lengths, read as SMAs) compared with each
// other before, in that order; nullopt when none were. Averages of both kinds with those lengths are
// refused: the bare lengths could be either pair.
std::optional<std::pair<json::object, json::object>> ConditionReader::pair_named_before(const json::object& left,
                                                                                        const json::object& right) const {
  const json::value a = left.at("period"), b = right.at("period");
  std::optional<std::pair<json::object, json::object>> found;
  for (auto c = ref_.history.rbegin(); c != ref_.history.rend(); ++c) {
    const json::object& l = c->at("left").as_object();
    const json::object& r = c->at("right").as_object();
    const auto average = [](const json::object& o) {
      return in(std::string(o.at("indicator").as_string()), {"sma", "ema"}) && !o.contains("shift");
    };
    if (!average(l) || !average(r)) continue;
    std::optional<std::pair<json::object, json::object>> pair;
    if (l.at("period") == a && r.at("period") == b) pair = std::pair(l, r);
    if (l.at("period") == b && r.at("period") == a) pair = std::pair(r, l);
    if (!pair) continue;
    if (found && *found != *pair) fail("the " + json::serialize(a) + " and the " + json::serialize(b) + " could be either pair of averages named before: name them");
    found = pair;
  }
  return found;
}

// The moving average of `length` in the last pair of lines named, if any.
std::optional<json::object> ConditionReader::average_named_before(double length) const {
  if (!ref_.last_pair) return std::nullopt;
  for (const char* side : {"left", "right"}) {
    const json::object& o = ref_.last_pair->at(side).as_object();
    if (in(std::string(o.at("indicator").as_string()), {"sma", "ema"}) && o.at("period").to_number<double>() == length)
      return o;
  }
  return std::nullopt;
}

// The way a cross goes, written after what it crosses: "crosses 21 EMA up",
// "crosses 30 from below" (upward), "from above" (downward).
std::optional<std::string> ConditionReader::cross_way_after() {
  if (up_word(peek())) return ++i_, "crosses_above";
  if (down_word(peek())) return ++i_, "crosses_below";
  if (peek() == "from" && in(peek(1), {"below", "under", "beneath"})) return i_ += 2, "crosses_above";
  if (peek() == "from" && in(peek(1), {"above", "over"})) return i_ += 2, "crosses_below";
  // "crosses signal going up", "crosses the signal line to the downside"
  if (in(peek(), {"going", "moving", "heading"}) && (up_word(peek(1)) || down_word(peek(1))))
    return i_ += 2, up_word(t_[i_ - 1]) ? "crosses_above" : "crosses_below";
  if (peek() == "to" && peek(1) == "the" && in(peek(2), {"upside", "downside"}))
    return i_ += 3, t_[i_ - 1] == "upside" ? "crosses_above" : "crosses_below";
  return std::nullopt;
}

// "it was 3 bars ago", "on the previous bar", "yesterday": the value being
// compared, that many bars back. nullopt when the words say no such thing.
std::optional<int> ConditionReader::self_shift() {
  const std::size_t start = i_;
  bool said_it = false;
  if (in(peek(), {"it", "it's", "its", "where", "what", "that"})) {
    said_it = true;
    ++i_;
    accept_any({"value", "level", "reading"});
    accept("it");
    accept_any({"was", "did", "stood", "were"});
  }
  accept_any({"on", "at", "of", "from"});
  if (const auto n = shift_after()) return n;
  std::optional<int> n;
  const bool the = peek() == "the";
  const std::size_t k = the ? 1 : 0;
  if (in(peek(), {"a", "one"}) && in(peek(1), {"bar", "candle"}) && peek(2) == "ago") {
    n = 1, i_ += 3;
  } else if (in(peek(k), {"previous", "prior", "last"}) && in(peek(k + 1), {"bar", "candle"}) &&
             !in(peek(k + 2), {"close", "high", "low", "open"})) {  // "the previous bar high" is a value of its own
    n = 1, i_ += k + 2;
  } else if (the && in(peek(1), {"bar", "candle"}) && peek(2) == "before") {
    n = 1, i_ += 3;
  } else if (said_it && accept("before")) {
    n = 1;
  } else if (peek() == "yesterday" ||
             (in(peek(k), {"previous", "prior"}) && peek(k + 1) == "day" && !in(peek(k + 2), {"close", "high", "low", "open"})) ||
             (the && peek(1) == "day" && peek(2) == "before")) {
    if (timeframe_ != "1 day") fail("'the previous day' on '" + timeframe_ + "' bars is not one bar back");
    i_ += peek() == "yesterday" ? 1 : peek(k) == "day" ? 3 : k + 2;
    n = 1;
  }
  if (!n) i_ = start;
  return n;
}

json::object ConditionReader::operand_or_fail() {
  auto o = operand();
  if (!o) fail(peek().empty() ? "a value is missing" : "unknown indicator or value");
  return *o;
}

// Named crosses: golden and death crosses, and crosses that repeat the two
// values of the rule before ("on the reverse cross", "cross back", "bear cross").
std::optional<json::object> ConditionReader::named_event() {
  const std::size_t start = i_;
  while (in(peek(), {"a", "the", "next", "its", "an"})) ++i_;
  if (peek() == "golden" || peek() == "death") {
    const bool golden = peek() == "golden";
    ++i_;
    if (accept_any({"cross", "crossover"})) {
      // The 50- and 200-day averages, or the pair a golden (death) cross was named with before.
      // "20/50 sma, long the golden cross": the pair named may be what the cross is said of, or not.
      const json::object sma50{{"indicator", "sma"}, {"period", 50}}, sma200{{"indicator", "sma"}, {"period", 200}};
      if (!ref_.golden_pair && ref_.named_pair &&
          !(ref_.named_pair->at("left") == json::value(sma50) && ref_.named_pair->at("right") == json::value(sma200)))
        fail("a golden or death cross of the 50- and 200-day SMAs, or of the pair named before? Say it, e.g. '20/50 SMA golden cross'");
      const json::object left = ref_.golden_pair ? ref_.golden_pair->at("left").as_object()
                                                 : json::object{{"indicator", "sma"}, {"period", 50}};
      const json::object right = ref_.golden_pair ? ref_.golden_pair->at("right").as_object()
                                                  : json::object{{"indicator", "sma"}, {"period", 200}};
      return json::object{{"left", left}, {"op", golden ? "crosses_above" : "crosses_below"}, {"right", right}};
    }
    i_ = start;
    return std::nullopt;
  }
  // "macd cross up", "macd crosses down": the MACD line over its signal line.
  if (peek() == "macd" && in(peek(1), {"cross", "crosses", "crossover"}) &&
      in(peek(2), {"up", "upward", "upwards", "down", "downward", "downwards"}) &&
      in(peek(3), {"", "=", "->", ":", ",", "and", "or"})) {
    const bool up = in(peek(2), {"up", "upward", "upwards"});
    i_ += 3;
    return json::object{{"left", macd("line")}, {"op", up ? "crosses_above" : "crosses_below"}, {"right", macd("signal")}};
  }
  // "bullish MACD cross", "MACD bear cross"
  bool macd_named = false;
  if (peek() == "macd" && in(peek(1), {"bull", "bullish", "bear", "bearish"})) ++i_, macd_named = true;
  std::optional<std::string> op, way;
  if (in(peek(), {"bull", "bullish"})) op = "crosses_above";
  if (in(peek(), {"bear", "bearish"})) op = "crosses_below";
  if (op) {
    ++i_;
    if (accept("macd")) macd_named = true;
    if (!accept_any({"cross", "crossover", "crosses", "one"})) {
      i_ = start;
      return std::nullopt;
    }
    if (macd_named) {
      return json::object{{"left", macd("line")}, {"op", *op}, {"right", macd("signal")}};
    }
  } else if (in(peek(), {"reverse", "opposite"}) &&
             (in(peek(1), {"happens", "happen", "occurs", "is", "signal", "condition", "one"}) || peek(1).empty())) {
    // "sell when the opposite happens": the one condition of the rule before, turned round.
    i_ += peek(1).empty() ? 1 : 2;
    accept_any({"true", "happens", "occurs"});
    if (!ref_.last || ref_.last_rule_conditions != 1) fail("the opposite of what? Say the condition");
    const json::object& last = *ref_.last;
    const std::string op(last.at("op").as_string());
    const std::string opposite = op == "crosses_above" ? "crosses_below" : op == "crosses_below" ? "crosses_above"
                                 : op == "above"       ? "below"
                                                       : "above";
    return json::object{{"left", last.at("left")}, {"op", opposite}, {"right", last.at("right")}};
  } else if (in(peek(), {"reverse", "opposite", "other"}) && in(peek(1), {"cross", "crossover", "crossing", "x"})) {
    i_ += 2;
    op = "reverse";
  } else if ((in(peek(), {"cross", "crossover", "x"}) && (in(peek(1), {"back"}) || up_word(peek(1)) || down_word(peek(1))) &&
              !operand_word(peek(2))) ||
             // "10/40 sma, x up long": "x" is written "crosses", the pair named before.
             (peek() == "crosses" && in(peek(1), {"up", "down"}) && in(peek(2), {"", "->", "=", ":", ",", "and", "or"}))) {
    ++i_;
    if (accept("back")) {
      op = "reverse";
      // "the cross back down", "cross back above the 20 EMA": the way said as well.
      if (up_word(peek()) || down_word(peek())) way = up_word(peek()) ? "crosses_above" : "crosses_below", ++i_;
    } else {
      op = up_word(peek()) ? "crosses_above" : "crosses_below", ++i_;
    }
  } else {
    i_ = start;
    return std::nullopt;
  }
  if (!ref_.last_pair) fail("a cross of what? Name the two values first");
  const json::object last = ref_.last_cross ? *ref_.last_cross : *ref_.last_pair;
  const std::string direction = *op == "reverse" ? flipped(std::string(last.at("op").as_string())) : *op;
  if (way) {
    if (*way != direction) fail("a cross back the same way as the cross before it: say which cross");
    // The line it crosses back over, when named, is the one crossed before.
    if (operand_word(peek()) && peek() != "it") {
      const std::size_t named_at = i_;
      const std::optional<json::object> named = single_operand();
      if (!named || *named != last.at("right").as_object()) {
        i_ = named_at;
        fail("a cross back over a line other than the one crossed before");
      }
    }
  }
  // "on the reverse cross of the 5 and the 20": the lengths of the two averages crossed before, in order.
  if (*op == "reverse" && peek() == "of") {
    const std::size_t at = i_;
    ++i_;
    const auto length = [&]() -> std::optional<double> {
      accept("the");
      if (!is_number(peek())) return std::nullopt;
      const double n = std::stod(peek());
      ++i_;
      if (is_length_unit(peek())) ++i_;
      accept_any({"sma", "ema", "ma"});
      return n;
    };
    const std::optional<double> a = length();
    const std::optional<double> b = accept("and") ? length() : std::nullopt;
    const auto period = [&](const char* side) {
      const json::object& o = last.at(side).as_object();
      return in(std::string(o.at("indicator").as_string()), {"sma", "ema"}) ? o.at("period").to_number<double>() : -1.0;
    };
    if (!a || !b || *a != period("left") || *b != period("right")) {
      i_ = at;
      fail("a reverse cross of other lines than the cross before");
    }
  }
  return json::object{{"left", last.at("left")}, {"op", direction}, {"right", last.at("right")}};
}

// The comparison after a value, or nullopt. Sets `right_` when the words name
// the other side too ("turns positive" is a cross of zero).
std::optional<std::string> ConditionReader::comparator() {
  const std::size_t start = i_;
  implied_right_.reset();
  bare_cross_ = false;
  crossed_back_ = false;
  slope_ = false;
  // Auxiliaries: "is", "has to be", "was", "stays", "'s".
  // "has to cross", "must close above", "to cross above" (after "wait for the 20 EMA").
  if (in(peek(), {"has", "have", "needs", "need"}) && peek(1) == "to") i_ += 2;
  while (in(peek(), {"must", "should", "would", "will", "to"})) ++i_;
  while (in(peek(), {"is", "was", "are", "stays", "remains", "holds", "trades", "trading", "be", "being", "still",
                     "currently", "also", "strictly"}))
    ++i_;
  const std::string verb = peek();
  const std::string& next = peek(1);

  if (in(verb, {">", ">=", "=>"})) return ++i_, "above";
  if (in(verb, {"<", "<="})) return ++i_, "below";
  if (in(verb, {"positive", "negative"})) {
    ++i_;
    implied_right_ = value_operand(0);
    return verb == "positive" ? "above" : "below";
  }
  if (in(verb, {"turns", "turn", "turning", "goes", "go", "going", "flips", "flip", "flipping", "crosses", "cross",
                "crossing", "moves", "moving", "gets", "getting"}) &&
      in(next, {"positive", "negative"})) {
    i_ += 2;
    implied_right_ = value_operand(0);
    return next == "positive" ? "crosses_above" : "crosses_below";
  }
  // "is rising", "slopes upward", "is trending down": higher (lower) than a bar ago.
  {
    std::optional<std::string> way;
    std::size_t k = 1;
    if (in(verb, {"rising", "increasing", "climbing"})) way = "above";
    if (in(verb, {"falling", "decreasing", "declining", "dropping"})) way = "below";
    if (in(verb, {"sloping", "slopes", "slope", "pointing", "points", "point", "trending", "trends", "angled",
                  "angling", "heading", "headed", "tilted", "tilting"})) {
      k = 2;
      if (in(next, {"up", "upward", "upwards", "higher"})) way = "above";
      if (in(next, {"down", "downward", "downwards", "lower"})) way = "below";
    }
    const std::string& after = peek(k);
    if (way && !up_word(after) && !down_word(after) && !operand_word(after) &&
        !in(after, {"through", "thru", "to", "past", "back", "from", "toward", "towards", "for", "since", "over",
                    "into", "out", "on", "in", "at", "than"})) {
      i_ += k;
      slope_ = true;
      return *way;
    }
  }
  // Crosses: "crosses above", "crosses up thru", "crossing below", "x-over".
  if (in(verb, {"crosses", "cross", "crossed", "crossing", "x", "xs"})) {
    ++i_;
    crossed_back_ = accept("back");
    if (in(peek(), {"over", "above", "up", "upward", "upwards"}) ) {
      ++i_;
      accept_any({"through", "thru", "above", "over"});
      return "crosses_above";
    }
    if (in(peek(), {"under", "below", "beneath", "down", "downward", "downwards"})) {
      ++i_;
      accept_any({"through", "thru", "below", "under"});
      return "crosses_below";
    }
    // "crosses 21ema up", "crosses its signal upward": the direction comes last.
    bare_cross_ = true;
    return "cross";
  }
  // Chart talk: the price "reclaims" a line it was under and "loses" one it was over.
  if (in(verb, {"reclaims", "reclaim", "reclaimed", "reclaiming", "recaptures", "recapture"})) return ++i_, "crosses_above";
  if (in(verb, {"loses", "lose", "lost", "losing"})) return ++i_, "crosses_below";
  if (in(verb, {"xover", "crossover"})) return ++i_, "crosses_above";
  if (in(verb, {"xunder", "crossunder"})) return ++i_, "crosses_below";
  // A level reached from below.
  if (in(verb, {"reaches", "reach", "reaching", "hits", "hit", "hitting", "tops", "exceeds", "exceed", "exceeding"})) {
    ++i_;
    return "crosses_above";
  }
  if (verb == "breaks" || verb == "break" || verb == "breaking") {
    ++i_;
    accept("out");
    accept("of");  // "on a break of the 10-bar low"
    if (up_word(peek()) || peek() == "through") return ++i_, accept("above"), "crosses_above";
    if (down_word(peek())) return ++i_, "crosses_below";
    // "breaks the 55-day high" / "breaks the 20-day low"
    bare_cross_ = true;
    return "break";
  }
  // Moves through a line: "rises above", "gets back above", "dips under".
  static const std::set<std::string> rising{"rises", "rise", "rising", "moves", "move", "moving", "climbs", "climb",
                                            "climbing", "jumps", "jump", "pushes", "push", "spikes", "pops", "pop",
                                            "goes", "go", "going", "gets", "get", "getting", "comes", "come",
                                            "coming", "turns", "turn", "turning", "recovers", "bounces", "crawls",
                                            "runs", "shoots", "rallies", "back"};
  static const std::set<std::string> falling{"drops", "drop", "dropping", "falls", "fall", "falling", "dips", "dip",
                                             "dipping", "sinks", "sink", "slips", "slip", "slides", "moves", "move",
                                             "moving", "goes", "go", "going", "gets", "get", "getting", "comes",
                                             "come", "coming", "turns", "turn", "turning", "back", "pulls", "plunges",
                                             "tumbles"};
  if (rising.count(verb) || falling.count(verb)) {
    std::size_t k = 1;
    while (in(peek(k), {"back", "out", "up", "down", "right"}) && !(in(peek(k), {"up", "down"}) && in(peek(k + 1), {"through", "thru"})))
      ++k;
    const std::string& dir = peek(k);
    const bool to = dir == "to" && in(verb, {"gets", "get", "comes", "come", "goes", "go", "back"});
    // "falls to 45", "rises to 70": a verb with its own way reaches the level from the other side.
    const bool up_to = dir == "to" && in(verb, {"rises", "rise", "rising", "climbs", "climb", "climbing", "jumps", "jump",
                                                "rallies", "spikes", "pops", "recovers", "bounces"});
    const bool down_to = dir == "to" && in(verb, {"drops", "drop", "dropping", "falls", "fall", "falling", "dips", "dip",
                                                  "dipping", "sinks", "sink", "slips", "slip", "slides", "plunges", "tumbles"});
    // "rises through 30", "sinks through 70": a verb with its own way goes through the level that way.
    const bool through = in(dir, {"through", "thru"});
    const bool up_through = through && in(verb, {"rises", "rise", "rising", "climbs", "climb", "climbing", "jumps", "jump",
                                                 "rallies", "spikes", "pops", "pushes", "push"});
    const bool down_through = through && in(verb, {"drops", "drop", "dropping", "falls", "fall", "falling", "dips", "dip",
                                                   "dipping", "sinks", "sink", "slips", "slip", "slides", "plunges", "tumbles"});
    if (up_through || down_through) {
      i_ += k + 1;
      return up_through ? "crosses_above" : "crosses_below";
    }
    if (rising.count(verb) && (up_word(dir) || to || up_to)) {
      i_ += k + 1;
      accept_any({"through", "thru"});
      return "crosses_above";
    }
    if (falling.count(verb) && (down_word(dir) || down_to)) {
      i_ += k + 1;
      accept_any({"through", "thru"});
      return "crosses_below";
    }
  }
  // "the close comes in above the 20-day high", "settles below the band": where the bar ends, a state
  // like any close.
  if (in(verb, {"comes", "come", "coming", "came"}) && next == "in" && (in(peek(2), {"above", "over"}) || down_word(peek(2))))
    i_ += 2;
  else if (in(verb, {"settles", "settle", "settled", "settling", "finishes", "finish", "finished", "finishing"}) &&
           (in(next, {"above", "over"}) || down_word(next)))
    ++i_;
  // States: "closes above", "is higher than", "over", "<".
  if (in(verb, {"closes", "close", "closing", "closed", "stays", "sits", "sitting", "holds", "lies", "lie", "lying"})) ++i_;
  // "closes back below the middle band": a close on the other side again, a state like any close.
  if (in(verb, {"closes", "close", "closing", "closed"}) && peek() == "back" && (up_word(peek(1)) || down_word(peek(1)))) ++i_;
  const std::string& w = peek();
  if (in(w, {"above", "over"})) return ++i_, "above";
  if (in(w, {"below", "under", "beneath"})) return ++i_, "below";
  if (in(w, {"greater", "higher", "more", "bigger"}) && peek(1) == "than") return i_ += 2, "above";
  if (in(w, {"less", "lower", "smaller"}) && peek(1) == "than") return i_ += 2, "below";
  if (w == "between") return ++i_, "between";
  i_ = start;
  return std::nullopt;
}

// "the 20 and 50 EMA are above ...": values joined by "and" before one
// comparison. Empty, and nothing read, when the words are not such a list.
std::vector<json::object> ConditionReader::more_values() {
  const std::size_t mark = i_, pending = pending_.size();
  std::vector<json::object> more;
  try {
    while (in(peek(), {"and", ","})) {
      ++i_;
      accept("the");
      const std::optional<json::object> o = operand();
      if (!o) break;
      more.push_back(*o);
    }
  } catch (const Unread&) {
    more.clear();
  }
  if (!more.empty()) {
    const std::size_t after = i_;
    accept("are");
    accept("both");
    const std::size_t at_comparison = i_;
    if (comparator()) {
      i_ = at_comparison;
      return more;
    }
    i_ = after;
  }
  i_ = mark;
  pending_.resize(pending);
  return {};
}

// "above the 50 and the 200 SMA", "above both the 50-day and 200-day": values
// after the first one that the same comparison takes, up to one that has a
// comparison of its own ("... and RSI < 30" is another condition).
std::vector<json::object> ConditionReader::values_compared_too() {
  std::vector<json::object> more;
  while (in(peek(), {"and", ",", "&"}) || (peek() == "," && peek(1) == "and")) {
    const std::size_t mark = i_, pending = pending_.size();
    accept(",");
    accept_any({"and", "&"});
    accept("the");
    std::optional<json::object> o;
    try {
      o = operand();
    } catch (const Unread&) {
    }
    bool own_comparison = false;
    if (o) {
      const std::size_t after = i_;
      own_comparison = comparator().has_value() || peek() == "/";
      i_ = after;
    }
    if (!o || own_comparison || o->at("indicator") == "value") {
      i_ = mark;
      pending_.resize(pending);
      break;
    }
    more.push_back(*o);
  }
  return more;
}

// One condition, or a few when the words chain them ("close > 20 EMA > 50 EMA",
// "between 50 and 70", "above both the 50-day and the 200-day"), appended to `all`.
void ConditionReader::read_conditions(json::array& all) {
  if (auto event = named_event()) {
    record(*event);
    all.push_back(std::move(*event));
    return;
  }
  // "20 ema crosses 50 ema up -> long. down -> out": the way alone, after a cross, is that cross the other way.
  if ((up_word(peek()) || down_word(peek())) && peek(1).empty() && ref_.last_cross) {
    const json::object& last = *ref_.last_cross;
    const std::string way = up_word(peek()) ? "crosses_above" : "crosses_below";
    if (last.at("op").as_string() == way) fail("the same way as the cross before: say which cross");
    ++i_;
    all.push_back(json::object{{"left", last.at("left")}, {"op", way}, {"right", last.at("right")}});
    record(all.back().as_object());
    return;
  }
  std::vector<json::object> lefts;
  std::optional<json::object> right;
  bool left_bare = false, right_bare = false;  // each side a length alone ("the 5-day")
  // "... crosses above the signal line while both are below zero": the two lines just compared.
  if (peek() == "both" && first_left_ && ref_.last && ref_.last->at("right").at("indicator") != "value") {
    ++i_;
    accept_any({"lines", "averages", "of"});
    accept("them");
    lefts = {ref_.last->at("left").as_object(), ref_.last->at("right").as_object()};
  } else if (std::optional<json::object> left = (accept("both"), operand())) {
    // "both the 20 EMA and the 50 EMA are above ...": the list comes below.
    left_bare = bare_length_;
    lefts.push_back(*left);
    // "EMA(8)/EMA(34) cross up", "the 20/50 EMA": the two values first, the cross after.
    if (peek() == "/") {
      ++i_;
      right = operand_or_fail();
      accept_any({"macd"});
      // "EMA 12/26": the second length names the same kind of average.
      const std::string kind(lefts.front().at("indicator").as_string());
      if (right->at("indicator") == "value" && in(kind, {"sma", "ema"}))
        right = json::object{{"indicator", kind}, {"period", whole(right->at("value").to_number<double>(), "length")}};
    } else {
      for (json::object& o : more_values()) lefts.push_back(std::move(o));
    }
  }
  // "it opens above yesterday's high": the bar's open, said of the price only.
  if (in(peek(), {"opens", "opened"}) && lefts.size() <= 1) {
    const json::object said_of =
        !lefts.empty() ? lefts.front() : previous_left_ ? *previous_left_ : ref_.subject ? *ref_.subject : column("close");
    if (said_of != column("close")) fail("'opens' is said of the price, not of an indicator");
    ++i_;
    lefts = {column("open")};
  }
  std::optional<std::string> op = comparator();
  if (!op && right && in(peek(), {"bull", "bullish", "bear", "bearish", "golden", "death"})) {
    op = in(peek(), {"bull", "bullish", "golden"}) ? "crosses_above" : "crosses_below";
    // "the 20/50 golden cross ... the death cross": the same pair the other way.
    if (in(peek(), {"golden", "death"})) ref_.golden_pair = json::object{{"left", lefts.front()}, {"right", *right}};
    ++i_;
    if (!accept_any({"cross", "crossover"})) fail("expected 'cross'");
  }
  if (!op && right && in(peek(), {"cross", "crossover", "crosses", "x"})) {
    // "the 20/50 EMA crossover": which way is told by the rule it stands in.
    ++i_;
    if (up_word(peek()) || down_word(peek())) op = up_word(peek()) ? "crosses_above" : "crosses_below", ++i_;
    else if (cross_way_) op = *cross_way_;
    else fail("say which way it crosses: up or down");
  }
  if (!op) {
    if (lefts.empty()) fail(peek().empty() ? "a condition is missing" : "unknown indicator or value");
    fail("expected a comparison such as 'crosses above' or 'is below'");
  }
  if (*op == "cross" && right) {
    if (const auto way = cross_way_after()) op = *way;
    else if (cross_way_) op = *cross_way_;  // "9/21 EMA cross long"
    else fail("say which way it crosses: up or down");
  }
  // "sell when the 10-day crosses back under": the last cross back the other way, said of its first line
  // (a bare length names the average of that length in it).
  if ((*op == "crosses_above" || *op == "crosses_below") && crossed_back_ && peek().empty() && ref_.last_cross &&
      lefts.size() == 1 && *op == flipped(std::string(ref_.last_cross->at("op").as_string()))) {
    const json::object& l = ref_.last_cross->at("left").as_object();
    // "out when 9 crosses back above" after the 9 EMA crossed: a bare number that is its length, too.
    const bool average = in(std::string(l.at("indicator").as_string()), {"sma", "ema"});
    const bool same_left = lefts.front() == l || (left_bare && average && l.at("period") == lefts.front().at("period")) ||
                           (average && lefts.front().at("indicator") == "value" &&
                            l.at("period").to_number<double>() == lefts.front().at("value").to_number<double>());
    if (same_left) {
      all.push_back(json::object{{"left", l}, {"op", *op}, {"right", ref_.last_cross->at("right")}});
      record(all.back().as_object());
      return;
    }
  }
  // "Exit: crosses back", "out when it crosses back": the last cross the other way, over
  // the same two lines (a value named before it must be one of them).
  if (*op == "cross" && crossed_back_ && peek().empty() && ref_.last_cross) {
    const json::object& last = *ref_.last_cross;
    const json::object& l = last.at("left").as_object();
    const json::object& r = last.at("right").as_object();
    if (!lefts.empty() && lefts.size() == 1 && !(lefts.front() == l || lefts.front() == r))
      fail("a cross back over a line other than the one crossed before");
    all.push_back(json::object{{"left", l}, {"op", flipped(std::string(last.at("op").as_string()))}, {"right", r}});
    record(all.back().as_object());
    return;
  }
  // A comparison with no value before it compares the value the text is about.
  const bool left_implied = lefts.empty();
  if (lefts.empty()) lefts.push_back(previous_left_ ? *previous_left_ : ref_.subject ? *ref_.subject : column("close"));
  if (*op == "between") {
    const json::object low = operand_or_fail();
    if (!accept("and")) fail("expected 'between <value> and <value>'");
    const json::object high = operand_or_fail();
    for (const json::object& left : lefts) {
      all.push_back(json::object{{"left", left}, {"op", "above"}, {"right", low}});
      record(all.back().as_object());
      all.push_back(json::object{{"left", left}, {"op", "below"}, {"right", high}});
      record(all.back().as_object());
    }
    return;
  }
  std::vector<json::object> rights;
  the_number_.reset();
  bare_number_.reset();
  std::optional<int> back;  // the value compared with itself, this many bars back
  if (slope_) back = 1;
  if (implied_right_) right = *implied_right_;
  if (!right && !back) back = self_shift();
  if (!right && !back) {
    const bool both = accept("both");
    if (lefts.size() == 1) comparing_left_ = lefts.front(), comparing_op_ = *op;
    right = operand();
    right_bare = bare_length_;
    comparing_left_.reset(), comparing_op_.reset();
    if (right) {
      rights.push_back(*right);
      for (json::object& o : values_compared_too()) rights.push_back(std::move(o));
    }
    if (both && rights.size() < 2) fail("'both' needs two values");
  } else if (right) {
    rights.push_back(*right);
  }
  if (*op == "cross" || *op == "break") {
    if (*op == "cross") {
      // "crosses going down" with no line named: the line crossed before, as for "crosses below".
      if (const auto way = cross_way_after()) op = *way;
      else if (!right) fail("a cross of what?");
      else if (const auto way = fast_over_slow(lefts, *right)) op = *way;
      else fail("say which way it crosses: up or down");
    } else {
      if (!right) fail("a break of what?");
      const std::string kind(right->at("indicator").as_string());
      if (kind == "highest_high") op = "crosses_above";
      else if (kind == "lowest_low") op = "crosses_below";
      else fail("say which way it breaks: above or below");
    }
  }
  if (lefts.size() > 1 && rights.size() > 1) fail("several values compared with several others");
  // "sell when it crosses back below", "close crosses below it": the value
  // compared with this one last time.
  if (!back && lefts.size() == 1 && (rights.empty() || rights.front() == lefts.front())) {
    const json::object& left = lefts.front();
    std::optional<json::object> other;
    for (auto c = ref_.history.rbegin(); c != ref_.history.rend() && !other; ++c) {
      json::object a = c->at("left").as_object(), b = c->at("right").as_object();
      a.erase("shift"), b.erase("shift");
      if (a == b) continue;  // "is rising" compares a line with itself
      if (c->at("left").as_object() == left) other = c->at("right").as_object();
      else if (c->at("right").as_object() == left) other = c->at("left").as_object();
    }
    if (!other || *other == left) fail(peek().empty() ? "a value is missing" : "unknown indicator or value");
    rights = {*other};
  }
  if (!back && rights.empty()) fail(peek().empty() ? "a value is missing" : "unknown indicator or value");
  // "sell rsi(2) over 60. only above 200d": a value left out before a line on the price's scale, when the
  // value the text was about is on another scale, is the price, as with nothing before at all.
  if (left_implied && !previous_left_ && lefts.size() == 1 && scale_of(lefts.front()) != "price" &&
      scale_of(lefts.front()) != "value" && !rights.empty() &&
      std::all_of(rights.begin(), rights.end(), [](const json::object& r) { return scale_of(r) == "price" && r.at("indicator") != "close"; }))
    lefts = {column("close")};
  // "the 8 EMA crosses above the 21 EMA ... gets out when the 8 EMA crosses back under the 21": a cross
  // back is over the line crossed before, which a bare number of its length names.
  if (crossed_back_ && ref_.last_cross && lefts.size() == 1 && rights.size() == 1 && rights.front().at("indicator") == "value" &&
      ref_.last_cross->at("left") == json::value(lefts.front())) {
    const json::object& crossed = ref_.last_cross->at("right").as_object();
    if (in(std::string(crossed.at("indicator").as_string()), {"sma", "ema"}) &&
        crossed.at("period").to_number<double>() == rights.front().at("value").to_number<double>()) {
      rights = {crossed};
      the_number_.reset();
      bare_number_.reset();
    }
  }
  // "3 EMA crosses above 8 EMA -> long. 3 x below 8 -> out": two bare numbers that are the lengths of
  // the two averages just compared are those averages.
  if (lefts.size() == 1 && rights.size() == 1 && lefts.front().at("indicator") == "value" &&
      rights.front().at("indicator") == "value") {
    const auto l = average_named_before(lefts.front().at("value").to_number<double>());
    const auto r = average_named_before(rights.front().at("value").to_number<double>());
    if (l && r && *l != *r) lefts = {*l}, rights = {*r};
  }
  // "the 5-day EMA crosses above the 20-day EMA ... sell when the 5-day crosses below the 20-day": two
  // bare lengths compared with each other that are exactly the two averages just compared are those
  // averages. One bare length alone ("close < 50d") stays the simple average.
  if (left_bare && right_bare && lefts.size() == 1 && rights.size() == 1) {
    if (const auto pair = pair_named_before(lefts.front(), rights.front())) lefts = {pair->first}, rights = {pair->second};
  }
  // "the 5-day EMA slips under the 13-day" after "the 5-day EMA is above the 13-day EMA": one side named
  // as one average of that pair, the bare length is the other.
  if (left_bare != right_bare && lefts.size() == 1 && rights.size() == 1 &&
      in(std::string(lefts.front().at("indicator").as_string()), {"sma", "ema"}) &&
      in(std::string(rights.front().at("indicator").as_string()), {"sma", "ema"})) {
    if (const auto pair = pair_named_before(lefts.front(), rights.front())) {
      if (left_bare && pair->second == rights.front()) lefts = {pair->first};
      if (right_bare && pair->first == lefts.front()) rights = {pair->second};
    }
  }
  for (const json::object& left : lefts) {
    std::vector<json::object> these = rights;
    if (back) {
      json::object earlier = left;
      earlier["shift"] = *back + (left.contains("shift") ? left.at("shift").as_int64() : 0);
      these = {earlier};
    }
    for (const json::object& r : these) {
      const std::string left_scale = scale_of(left), right_scale = scale_of(r);
      if (left_scale != right_scale && left_scale != "value" && right_scale != "value")
        fail("compares " + scale_name(left_scale) + " with " + scale_name(right_scale) + ", which are not on one scale");
      if (r == left) fail("compares a value with itself");
      if (the_number_ && right_scale == "value" && left_scale == "price")
        fail("'the " + *the_number_ + "' could be a price or an average: write '$" + *the_number_ + "' or the average, e.g. '" +
             *the_number_ + "-day SMA'");
      // "ema 9 x 21", "the 50 SMA crosses above 150": a bare number against an average may be a price or
      // the length of a second average; no strategy here compares an average with a fixed level unsaid.
      if (bare_number_ && r.at("indicator") == "value" && in(std::string(left.at("indicator").as_string()), {"sma", "ema"}))
        fail("'" + *bare_number_ + "' beside an average could be a price or another average: write '$" + *bare_number_ +
             "' or the average, e.g. '" + *bare_number_ + " EMA'");
      json::object condition{{"left", left}, {"op", *op}, {"right", r}};
      // "crosses back above 40" after crossing above 40: back is the other way, so the words disagree.
      if (crossed_back_)
        for (auto c = ref_.history.rbegin(); c != ref_.history.rend(); ++c)
          if (c->at("op").as_string().starts_with("crosses_")) {
            if (*c == condition) fail("a cross back the same way as the cross before");
            break;
          }
      record(condition);
      all.push_back(std::move(condition));
    }
  }
  // "close > 20 EMA > 50 EMA"
  std::optional<json::object> last_right = lefts.size() == 1 && rights.size() == 1 ? std::optional(rights.front()) : std::nullopt;
  while (last_right) {
    const std::size_t mark = i_;
    const std::optional<std::string> next_op = comparator();
    if (!next_op || *next_op == "cross" || *next_op == "break" || *next_op == "between" || slope_) {
      i_ = mark;
      break;
    }
    const json::object next = operand_or_fail();
    json::object chained{{"left", *last_right}, {"op", *next_op}, {"right", next}};
    record(chained);
    all.push_back(std::move(chained));
    last_right = next;
  }
  // "above a rising 200-day SMA": the slope said on the way.
  for (json::object& c : pending_) {
    record(c);
    all.push_back(std::move(c));
  }
  pending_.clear();
}

void ConditionReader::record(const json::object& condition) {
  const json::object& left = condition.at("left").as_object();
  if (!first_left_) first_left_ = left;
  previous_left_ = left;
  ref_.last = condition;
  ref_.history.push_back(condition);
  // Two lines make a pair that "the reverse cross" can name; a line against
  // itself some bars back ("is rising") does not, and a cross outranks a state.
  json::object right = condition.at("right").as_object(), unshifted = left;
  right.erase("shift"), unshifted.erase("shift");
  if (left.at("indicator") != "value" && right.at("indicator") != "value" && right != unshifted) {
    ref_.last_pair = condition;
    if (condition.at("op") == "crosses_above" || condition.at("op") == "crosses_below") ref_.last_cross = condition;
  }
}

json::array ConditionReader::read() {
  json::array alternatives;
  json::array all;
  skip_fillers();
  if (i_ >= end_) fail("a condition is missing");
  while (true) {
    const std::size_t read_before = all.size();
    read_conditions(all);
    if (wick_) {
      // The wick's cross, read before "it", is the state at the bar's close.
      for (json::value& c : all)
        if (c == json::value(*wick_)) c.as_object()["op"] = wick_->at("op") == "crosses_below" ? "below" : "above";
      if (ref_.last_cross == wick_) ref_.last_cross.reset();
      wick_.reset();
    }
    said_again_in_parentheses(all, read_before);
    skip_fillers();
    if (i_ >= end_) break;
    if (peek() == "," && in(peek(1), {"and", "or"})) ++i_;
    // "as long as", "provided (that)": one more condition, like "and".
    const auto lead = [&](std::initializer_list<const char*> words) {
      std::size_t k = 0;
      for (const char* w : words)
        if (peek(k++) != w) return false;
      i_ += words.size();
      return true;
    };
    if (lead({"as", "long", "as"}) || lead({"so", "long", "as"}) || lead({"provided", "that"}) || lead({"provided"}) ||
        lead({"providing"})) {
    } else if (accept_any({"and", "&", "+", "while", "with", "but", "n"})) {  // "n": chat's "and"
      // "and at the same time": both on one bar, as "and" says.
      if (peek() == "at" && (peek(1) == "same" || (peek(1) == "the" && peek(2) == "same")) && peek(peek(1) == "same" ? 2 : 3) == "time")
        i_ += peek(1) == "same" ? 3 : 4;
      accept("only");
      accept_any({"when", "if", "while"});
    } else if (peek() == "only" && in(peek(1), {"if", "when", "while"})) {
      i_ += 2;
    } else if (in(peek(), {"when", "if", "whenever"}) && i_ > 0 && in(t_[i_ - 1], {"cross", "crossover", "crosses"})) {
      // "buy the golden cross when the ATR is below 10": the named cross, and the state it must meet.
      ++i_;
    } else if (accept("or")) {
      accept_any({"when", "if"});
      alternatives.push_back(std::move(all));
      all = json::array{};
    } else {
      fail("not understood");
    }
    skip_fillers();
  }
  alternatives.push_back(std::move(all));
  if (first_left_) ref_.subject = *first_left_;
  ref_.last_rule_conditions = 0;
  for (const auto& a : alternatives) ref_.last_rule_conditions += a.as_array().size();
  return alternatives;
}

bool ConditionReader::read_pair() {
  const std::size_t start = i_;
  try {
    skip_fillers();
    const std::optional<json::object> left = operand();
    if (left && in(std::string(left->at("indicator").as_string()), {"sma", "ema"}) && accept("/")) {
      std::optional<json::object> right = operand();
      if (right && right->at("indicator") == "value")
        right = json::object{{"indicator", left->at("indicator")}, {"period", whole(right->at("value").to_number<double>(), "length")}};
      accept_any({"crossover", "crossovers", "cross", "crosses", "x"});
      accept_any({"system", "strategy", "setup", "approach", "signal", "signals"});
      if (right && right->at("indicator") == left->at("indicator") && i_ == end_ && pending_.empty()) {
        ref_.last_pair = json::object{{"left", *left}, {"op", "crosses_above"}, {"right", *right}};
        ref_.last_cross = ref_.last_pair;
        ref_.named_pair = ref_.last_pair;
        return true;
      }
    }
  } catch (const Unread&) {
  }
  i_ = start;
  pending_.clear();
  return false;
}

std::optional<json::object> ConditionReader::read_lone_operand() {
  const std::size_t start = i_;
  try {
    skip_fillers();
    auto o = operand();
    // "an RSI(2) strategy", "the 50-day SMA approach": a value named as the subject of what follows.
    accept_any({"strategy", "system", "setup", "approach", "idea", "play", "test", "signal", "signals"});
    if (o && i_ == end_ && o->at("indicator") != "value") return o;
  } catch (const Unread&) {
  }
  i_ = start;
  return std::nullopt;
}

}  // namespace vantrel::prompt
