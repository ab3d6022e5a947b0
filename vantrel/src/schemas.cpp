/*
 * Turns a JSON object describing a trading strategy into a StrategyConfig and writes one back out
 * as JSON. The constructor passes each key to a setter from a fixed table, and each setter checks
 * its value with small validators. Entry and exit rules are read by read_rule and read_operand.
 * Both reading and writing consult a shared table that lists which members each indicator takes.
 * Any bad value throws ConfigError naming a dotted path such as entry[0][1].left.period, and
 * cross-field limits are checked only after every key has been applied.
 */
#include "vantrel/schemas.hpp"

#include <boost/json/array.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

namespace vantrel {

namespace json = boost::json;

namespace {

// Callers build the path, so a message reads like: strategy field 'entry[0][1].op' must be
// crosses_above, crosses_below, above or below.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw ConfigError("strategy field '" + where + "' " + what);
}

// Accepts signed or unsigned integers and finite doubles. NaN, infinity, strings such as "5",
// booleans and null all fail.
double number(const json::value& v, const std::string& where) {
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  if (v.is_double() && std::isfinite(v.get_double())) return v.get_double();
  fail(where, "must be a number");
}

double non_negative(const json::value& v, const std::string& where) {
  const double x = number(v, where);
  if (x < 0) fail(where, "must not be negative");
  return x;
}

double positive(const json::value& v, const std::string& where) {
  const double x = number(v, where);
  if (x <= 0) fail(where, "must be greater than zero");
  return x;
}

std::optional<double> optional_positive(const json::value& v, const std::string& where) {
  if (v.is_null()) return std::nullopt;
  return positive(v, where);
}

// The value must be at least least, have no fractional part and be at most 100000, which keeps the
// cast to int in range. For example, 14.0 gives 14, 14.5 fails, and 0 passes only when least is 0.
int whole_bars(const json::value& v, const std::string& where, double least) {
  const double x = number(v, where);
  if (x < least || x != std::floor(x) || x > 100000) fail(where, "must be a whole number of bars");
  return static_cast<int>(x);
}

// Periods must be at least one bar, while shifts are read through whole_bars with a floor of zero.
int period(const json::value& v, const std::string& where) { return whole_bars(v, where, 1); }

// Absent members reach here as a default (null) value, so a missing text field is reported as not
// being a non-empty text.
std::string text(const json::value& v, const std::string& where) {
  if (!v.is_string() || v.get_string().empty()) fail(where, "must be a non-empty text");
  return std::string(v.get_string());
}

const json::object& object(const json::value& v, const std::string& where) {
  if (!v.is_object()) fail(where, "must be an object");
  return v.get_object();
}

const json::array& array(const json::value& v, const std::string& where) {
  if (!v.is_array()) fail(where, "must be a list");
  return v.get_array();
}

// Which members each indicator takes; anything else in an operand is an error.
const std::map<std::string, std::vector<std::string>, std::less<>>& operand_members() {
  // The member order in each list sets the order in which operand_json writes them. An empty list
  // means the operand accepts only indicator plus an optional shift. The transparent comparator
  // lets lookups take keys without building a std::string.
  static const std::map<std::string, std::vector<std::string>, std::less<>> members{
      {"close", {}}, {"open", {}}, {"high", {}}, {"low", {}},
      {"sma", {"period"}}, {"ema", {"period"}}, {"rsi", {"period"}}, {"atr", {"period"}},
      {"highest_high", {"period"}}, {"lowest_low", {"period"}},
      {"macd", {"fast", "slow", "signal", "output"}},
      {"bollinger", {"period", "width", "output"}},
      {"value", {"value"}}};
  return members;
}

Operand read_operand(const json::value& v, const std::string& where) {
  const json::object& o = object(v, where);
  Operand operand;
  // The indicator is read first because it selects which other members are allowed.
  operand.indicator = text(o.contains("indicator") ? o.at("indicator") : json::value{}, where + ".indicator");
  const auto known = operand_members().find(operand.indicator);
  if (known == operand_members().end()) fail(where + ".indicator", "names no known indicator: " + operand.indicator);
  // Members are checked in the object's own order, so the first offending member is the one
  // reported.
  for (const auto& [key, value] : o) {
    const std::string name(key);
    const std::string at = where + "." + name;
    if (name == "indicator") continue;
    // Every indicator except value may take a shift. For a value operand, a shift falls through to
    // the member check and fails there, because its list holds only value.
    if (name == "shift" && operand.indicator != "value") {
      operand.shift = whole_bars(value, at, 0);
      continue;
    }
    if (std::find(known->second.begin(), known->second.end(), name) == known->second.end())
      fail(at, "is not a member of a " + operand.indicator + " operand");
    if (name == "period") operand.period = period(value, at);
    else if (name == "fast") operand.fast = period(value, at);
    else if (name == "slow") operand.slow = period(value, at);
    else if (name == "signal") operand.signal = period(value, at);
    else if (name == "width") operand.width = positive(value, at);
    else if (name == "value") operand.value = number(value, at);
    else if (name == "output") operand.output = text(value, at);
  }
  // Presence is checked after the loop, so a badly typed member is reported before a missing one.
  // For example, bollinger with period and width but no output fails here with '.output' is
  // missing.
  for (const auto& name : known->second)
    if (!o.contains(name)) fail(where + "." + name, "is missing");
  // text has already ruled out an empty output, so only the three allowed names can pass.
  if (operand.indicator == "macd" && operand.output != "line" && operand.output != "signal" &&
      operand.output != "histogram")
    fail(where + ".output", "must be line, signal or histogram");
  if (operand.indicator == "bollinger" && operand.output != "upper" && operand.output != "middle" &&
      operand.output != "lower")
    fail(where + ".output", "must be upper, middle or lower");
  return operand;
}

// Reads a list of alternatives, each a non-empty list of conditions, and tags paths as
// where[a][c]. An empty outer list yields an empty rule, which is accepted here. The constructor
// rejects that case only for entry.
Rule read_rule(const json::value& v, const std::string& where) {
  Rule rule;
  const json::array& alternatives = array(v, where);
  for (std::size_t a = 0; a < alternatives.size(); ++a) {
    const std::string at = where + "[" + std::to_string(a) + "]";
    const json::array& conditions = array(alternatives[a], at);
    if (conditions.empty()) fail(at, "must hold at least one condition");
    // The alternative is appended before its conditions are read. A failing condition throws out
    // of the function, so the partly filled rule is never returned.
    auto& all = rule.emplace_back();
    for (std::size_t c = 0; c < conditions.size(); ++c) {
      const std::string cat = at + "[" + std::to_string(c) + "]";
      const json::object& o = object(conditions[c], cat);
      // Stray keys are rejected before any operand is read, so they are reported ahead of errors
      // inside left or right.
      for (const auto& [key, value] : o)
        if (key != "left" && key != "op" && key != "right") fail(cat + "." + std::string(key), "is not a condition member");
      Condition condition;
      // Members are read in the order left, op, right, which fixes which error is reported when
      // several are wrong.
      condition.left = read_operand(o.contains("left") ? o.at("left") : json::value{}, cat + ".left");
      condition.op = text(o.contains("op") ? o.at("op") : json::value{}, cat + ".op");
      if (condition.op != "crosses_above" && condition.op != "crosses_below" && condition.op != "above" &&
          condition.op != "below")
        fail(cat + ".op", "must be crosses_above, crosses_below, above or below");
      condition.right = read_operand(o.contains("right") ? o.at("right") : json::value{}, cat + ".right");
      all.push_back(std::move(condition));
    }
  }
  return rule;
}

// Writes only the members listed for the indicator, so Operand fields it does not use are omitted.
// A zero shift is left out.
json::value operand_json(const Operand& operand) {
  json::object o{{"indicator", operand.indicator}};
  for (const auto& name : operand_members().at(operand.indicator)) {
    if (name == "period") o["period"] = operand.period;
    else if (name == "fast") o["fast"] = operand.fast;
    else if (name == "slow") o["slow"] = operand.slow;
    else if (name == "signal") o["signal"] = operand.signal;
    else if (name == "width") o["width"] = operand.width;
    else if (name == "value") o["value"] = operand.value;
    else if (name == "output") o["output"] = operand.output;
  }
  if (operand.shift != 0) o["shift"] = operand.shift;
  return o;
}

json::value rule_json(const Rule& rule) {
  json::array alternatives;
  for (const auto& all : rule) {
    json::array conditions;
    for (const auto& c : all)
      conditions.push_back(json::object{{"left", operand_json(c.left)}, {"op", c.op}, {"right", operand_json(c.right)}});
    alternatives.push_back(std::move(conditions));
  }
  return alternatives;
}

// An empty optional is written as null, the same form optional_positive reads back as nullopt.
json::value optional_json(const std::optional<double>& x) { return x ? json::value(*x) : json::value(nullptr); }

using Setter = std::function<void(StrategyConfig&, const json::value&)>;

// Maps each accepted top-level key to a lambda that validates the value and stores it in the
// config. Keys that are not given leave their members as they were.
const std::map<std::string, Setter, std::less<>>& setters() {
  static const std::map<std::string, Setter, std::less<>> table{
      {"symbol", [](StrategyConfig& c, const json::value& v) { c.symbol = text(v, "symbol"); }},
      {"timeframe", [](StrategyConfig& c, const json::value& v) { c.timeframe = text(v, "timeframe"); }},
      {"direction",
       [](StrategyConfig& c, const json::value& v) {
         // After text has confirmed a non-empty string, only long or short is allowed.
         c.direction = text(v, "direction");
         if (c.direction != "long" && c.direction != "short") fail("direction", "must be long or short");
       }},
      {"entry", [](StrategyConfig& c, const json::value& v) { c.entry = read_rule(v, "entry"); }},
      {"exit", [](StrategyConfig& c, const json::value& v) { c.exit = read_rule(v, "exit"); }},
      {"stop_loss_pct",
       [](StrategyConfig& c, const json::value& v) { c.stop_loss_pct = optional_positive(v, "stop_loss_pct"); }},
      {"take_profit_pct",
       [](StrategyConfig& c, const json::value& v) { c.take_profit_pct = optional_positive(v, "take_profit_pct"); }},
      {"trailing_stop_pct",
       [](StrategyConfig& c, const json::value& v) { c.trailing_stop_pct = optional_positive(v, "trailing_stop_pct"); }},
      {"stop_loss_atr",
       [](StrategyConfig& c, const json::value& v) { c.stop_loss_atr = optional_positive(v, "stop_loss_atr"); }},
      {"take_profit_atr",
       [](StrategyConfig& c, const json::value& v) { c.take_profit_atr = optional_positive(v, "take_profit_atr"); }},
      {"atr_period", [](StrategyConfig& c, const json::value& v) { c.atr_period = period(v, "atr_period"); }},
      {"exit_after_bars",
       [](StrategyConfig& c, const json::value& v) {
         // null clears the limit. Any other value must be a whole number of at least one bar.
         if (v.is_null()) c.exit_after_bars.reset();
         else c.exit_after_bars = period(v, "exit_after_bars");
       }},
      {"position_size_pct",
       [](StrategyConfig& c, const json::value& v) { c.position_size_pct = positive(v, "position_size_pct"); }},
      {"position_size_shares",
       [](StrategyConfig& c, const json::value& v) {
         // position_size_pct and initial_capital accept no null, but position_size_shares does.
         c.position_size_shares = optional_positive(v, "position_size_shares");
       }},
      {"initial_capital",
       [](StrategyConfig& c, const json::value& v) { c.initial_capital = positive(v, "initial_capital"); }},
      {"commission_pct",
       [](StrategyConfig& c, const json::value& v) { c.commission_pct = non_negative(v, "commission_pct"); }},
      {"commission_per_trade",
       [](StrategyConfig& c, const json::value& v) { c.commission_per_trade = non_negative(v, "commission_per_trade"); }},
      {"slippage_pct",
       [](StrategyConfig& c, const json::value& v) { c.slippage_pct = non_negative(v, "slippage_pct"); }},
  };
  return table;
}

}  // namespace

// Setters run in the object's key order, and the first unknown key throws before any later key is
// looked at.
StrategyConfig::StrategyConfig(const json::object& fields) {
  for (const auto& [key, value] : fields) {
    const auto setter = setters().find(key);
    if (setter == setters().end()) throw ConfigError("unknown strategy field '" + std::string(key) + "'");
    setter->second(*this, value);
  }
  // Required keys are checked only after all setters have run, so a bad value elsewhere is
  // reported before a missing symbol.
  for (const char* required : {"symbol", "timeframe", "entry"})
    if (!fields.contains(required)) throw ConfigError("strategy field '" + std::string(required) + "' is missing");
  // Present but empty, as in "entry": [], fails here. An empty exit is allowed.
  if (entry.empty()) fail("entry", "must hold at least one alternative");
  // Percent stops must be under 100, so 99.5 passes and 100 fails. take_profit_pct has no upper
  // bound.
  if (stop_loss_pct && *stop_loss_pct >= 100) fail("stop_loss_pct", "must be below 100");
  if (trailing_stop_pct && *trailing_stop_pct >= 100) fail("trailing_stop_pct", "must be below 100");
}

// Every field is written, with empty optionals as null. Each key has a matching entry in the
// setter table, and the optional setters accept null.
json::object StrategyConfig::to_json() const {
  return json::object{{"symbol", symbol},
                      {"timeframe", timeframe},
                      {"direction", direction},
                      {"entry", rule_json(entry)},
                      {"exit", rule_json(exit)},
                      {"stop_loss_pct", optional_json(stop_loss_pct)},
                      {"take_profit_pct", optional_json(take_profit_pct)},
                      {"trailing_stop_pct", optional_json(trailing_stop_pct)},
                      {"stop_loss_atr", optional_json(stop_loss_atr)},
                      {"take_profit_atr", optional_json(take_profit_atr)},
                      {"atr_period", atr_period},
                      {"exit_after_bars", exit_after_bars ? json::value(*exit_after_bars) : json::value(nullptr)},
                      {"position_size_pct", position_size_pct},
                      {"position_size_shares", optional_json(position_size_shares)},
                      {"initial_capital", initial_capital},
                      {"commission_pct", commission_pct},
                      {"commission_per_trade", commission_per_trade},
                      {"slippage_pct", slippage_pct}};
}

}  // namespace vantrel
