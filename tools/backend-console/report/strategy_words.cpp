/*
 * Says a strategy object back as plain-text sentences. strategy_in_words passes one Reading
 * through four steps in a fixed order: symbol and direction, entry and exit rules, exits by price,
 * then size and costs. Each step records in Reading::said the fields it put into words. Direction
 * is read first because it chooses the verbs and the sides used in later sentences. Finally every
 * non-null field not in said is added as "name = value", in the object's member order.
 */
#include "strategy_words.hpp"

#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace report {
namespace {

namespace json = boost::json;
using Words = std::optional<std::string>;  // nullopt: no words for it, shown as name = value

// Strings come out without quotes, and doubles in their shortest round-trip form. Integers,
// booleans, arrays and objects come out as JSON text.
std::string value_text(const json::value& value) {
  if (value.is_string()) return std::string(value.get_string());
  if (value.is_double()) return fmt::format("{}", value.get_double());  // 5.0 as 5, 0.05 as 0.05
  return json::serialize(value);
}

std::string name_value(std::string_view name, const json::value& value) {
  return std::string(name) + " = " + value_text(value);
}

// 100000 as 100,000 and 2500.5 as 2,500.50: how sums of money are read.
std::string money(double amount) {
  const bool whole = amount == std::floor(amount);
  const std::string digits = fmt::format("{:.{}f}", std::fabs(amount), whole ? 0 : 2);
  const std::size_t integral = whole ? digits.size() : digits.size() - 3;
  std::string out = amount < 0 ? "-" : "";
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && at < integral && (integral - at) % 3 == 0) out += ',';
    out += digits[at];
  }
  return out;
}

// Treats a null member the same as an absent one.
const json::value* present(const json::object& object, std::string_view name) {
  const json::value* value = object.if_contains(name);
  return value != nullptr && !value->is_null() ? value : nullptr;
}

// --- Operands and conditions -------------------------------------------------

struct OperandForm {
  std::vector<std::string_view> members;  // the members these words use, in order
  // Called with the texts of members, in the same order as members.
  std::function<std::string(const std::vector<std::string>&)> words;
};

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : std::string(separator)) + part;
  return out;
}

// The table is built once. Price columns read as "the close", and the four averages are
// upper-cased by ASCII arithmetic, which works because every name is lowercase letters, so sma
// with period 20 gives "SMA(20)".
const std::map<std::string, OperandForm, std::less<>>& operand_forms() {
  static const std::map<std::string, OperandForm, std::less<>> forms = [] {
    std::map<std::string, OperandForm, std::less<>> f;
    for (const char* column : {"close", "open", "high", "low"})
      f[column] = {{}, [column](const auto&) { return std::string("the ") + column; }};
    for (const char* average : {"sma", "ema", "rsi", "atr"}) {
      std::string name = average;
      for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
      f[average] = {{"period"}, [name](const auto& m) { return name + "(" + m[0] + ")"; }};
    }
    f["highest_high"] = {{"period"}, [](const auto& m) { return "the highest high of the " + m[0] + " bars before"; }};
    f["lowest_low"] = {{"period"}, [](const auto& m) { return "the lowest low of the " + m[0] + " bars before"; }};
    f["macd"] = {{"fast", "slow", "signal", "output"}, [](const auto& m) {
                   const std::string macd = "MACD(" + m[0] + ", " + m[1] + ", " + m[2] + ")";
                   // Output "line" gives just "MACD(12, 26, 9)", "signal" gives "the signal line
                   // of MACD(12, 26, 9)", and any other output, such as "histogram", gives "the
                   // histogram of MACD(12, 26, 9)".
                   if (m[3] == "line") return macd;
                   return (m[3] == "signal" ? "the signal line" : "the " + m[3]) + " of " + macd;
                 }};
    f["bollinger"] = {{"period", "width", "output"},
                      [](const auto& m) { return "the " + m[2] + " Bollinger Band (" + m[0] + ", " + m[1] + ")"; }};
    f["value"] = {{"value"}, [](const auto& m) { return m[0]; }};
    return f;
  }();
  return forms;
}

// A value without a string indicator, such as the number 50, is shown as its value text.
// Collection stops at the first member the form needs that is missing, null, an object or an
// array.
std::string operand_words(const json::value& value) {
  const json::object* operand = value.if_object();
  const json::value* indicator = operand != nullptr ? operand->if_contains("indicator") : nullptr;
  if (indicator == nullptr || !indicator->is_string()) return value_text(value);
  const auto form = operand_forms().find(indicator->get_string());

  std::vector<std::string> used;
  std::set<std::string_view> used_names{"indicator"};
  if (form != operand_forms().end()) {
    for (std::string_view name : form->second.members) {
      const json::value* member = present(*operand, name);
      if (member == nullptr || member->is_object() || member->is_array()) break;
      used.push_back(value_text(*member));
      used_names.insert(name);
    }
  }
  const bool known = form != operand_forms().end() && used.size() == form->second.members.size();
  // A partly filled form falls back entirely. Every member except indicator is listed, so
  // {"indicator":"sma"} gives "sma()" and an unknown {"indicator":"vwap","period":5} gives
  // "vwap(period = 5)".
  if (!known) used_names = {"indicator"};

  std::vector<std::string> others;  // members with no words, such as a newer engine's
  for (const auto& [name, member] : *operand)
    if (!used_names.contains(name)) others.push_back(name_value(name, member));
  if (!known) return std::string(indicator->get_string()) + "(" + joined(others, ", ") + ")";
  const std::string words = form->second.words(used);
  // Extra members are appended, so an sma with period 20 and a member x = 1 reads "SMA(20) (x =
  // 1)".
  return others.empty() ? words : words + " (" + joined(others, ", ") + ")";
}

Words condition_words(const json::value& value) {
  const json::object* condition = value.if_object();
  // Exactly three members are needed. Any extra member means no words, which makes the whole rule
  // fall back to name = value.
  if (condition == nullptr || condition->size() != 3) return std::nullopt;
  const json::value* left = condition->if_contains("left");
  const json::value* op = condition->if_contains("op");
  const json::value* right = condition->if_contains("right");
  if (left == nullptr || op == nullptr || right == nullptr || !op->is_string()) return std::nullopt;
  static const std::map<std::string, std::string, std::less<>> comparisons{
      {"crosses_above", "crosses above"}, {"crosses_below", "crosses below"}, {"above", "is above"}, {"below", "is below"}};
  const auto comparison = comparisons.find(op->get_string());
  // An unknown operator still yields a sentence, with the operator shown in brackets.
  const std::string said = comparison != comparisons.end() ? comparison->second : "[op = " + value_text(*op) + "]";
  return operand_words(*left) + " " + said + " " + operand_words(*right);
}

// A rule is a list of alternatives (or), each a list of conditions (and).
Words rule_words(const json::value& value) {
  const json::array* alternatives = value.if_array();
  if (alternatives == nullptr || alternatives->empty()) return std::nullopt;
  std::vector<std::string> said;
  for (const json::value& alternative : *alternatives) {
    const json::array* conditions = alternative.if_array();
    if (conditions == nullptr || conditions->empty()) return std::nullopt;
    std::vector<std::string> parts;
    for (const json::value& condition : *conditions) {
      Words words = condition_words(condition);
      if (!words) return std::nullopt;
      parts.push_back(std::move(*words));
    }
    said.push_back(joined(parts, " and "));
  }
  return "when " + joined(said, ", or when ");
}

// --- The fields ---------------------------------------------------------------

struct Reading {
  // A reference, so a Reading must not outlive the strategy it reads.
  const json::object& strategy;
  std::string direction;  // "long", "short", or empty when not said
  // Holds views of the string literals the steps pass in; the final loop compares the strategy's
  // member names against them.
  std::set<std::string_view> said{};  // fields put into words

  // A field is marked said only when it has the expected type. A wrongly typed field stays unsaid
  // and later shows as name = value.
  const json::value* take_text(std::string_view name) {
    const json::value* value = present(strategy, name);
    if (value == nullptr || !value->is_string()) return nullptr;
    said.insert(name);
    return value;
  }
  std::optional<double> take_number(std::string_view name) {
    const json::value* value = present(strategy, name);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    said.insert(name);
    return value->to_number<double>();
  }
  bool is_short() const { return direction == "short"; }
};

std::string percent(double value) { return fmt::format("{}%", value); }

// A direction other than "long" or "short" is not marked said, so it later shows as name = value.
// A full sentence reads "Goes long XYZ on 1h bars.".
void say_what_and_where(Reading& r, std::vector<std::string>& out) {
  const json::value* symbol = r.take_text("symbol");
  const json::value* timeframe = r.take_text("timeframe");
  if (const json::value* direction = present(r.strategy, "direction");
      direction != nullptr && (*direction == "long" || *direction == "short")) {
    r.direction = direction->get_string();
    r.said.insert("direction");
  }
  if (symbol == nullptr && timeframe == nullptr && r.direction.empty()) return;
  std::string sentence = r.direction.empty() ? "Trades" : "Goes " + r.direction;
  if (symbol != nullptr) sentence += " " + value_text(*symbol);
  if (timeframe != nullptr) sentence += " on " + value_text(*timeframe) + " bars";
  out.push_back(sentence + ".");
}

// A rule with no words stays unsaid and shows later as name = value.
void say_rules(Reading& r, std::vector<std::string>& out) {
  const std::string enter = r.direction == "long" ? "Buys" : r.is_short() ? "Sells short" : "Enters";
  const std::string leave = r.direction == "long" ? "Sells" : r.is_short() ? "Buys to cover" : "Exits";
  for (const auto& [name, verb] : {std::pair<std::string_view, std::string>{"entry", enter}, {"exit", leave}}) {
    const json::value* rule = present(r.strategy, name);
    if (rule == nullptr) continue;
    if (Words words = rule_words(*rule)) {
      r.said.insert(name);
      out.push_back(verb + " " + *words + ".");
    }
  }
}

void say_exits_by_price(Reading& r, std::vector<std::string>& out) {
  // A short position flips the sides, so a stop of 2 reads "Stop loss 2% above the entry price.".
  const std::string below = r.is_short() ? "above" : "below", above = r.is_short() ? "below" : "above";
  if (auto stop = r.take_number("stop_loss_pct"))
    out.push_back("Stop loss " + percent(*stop) + " " + below + " the entry price.");
  if (auto target = r.take_number("take_profit_pct"))
    out.push_back("Takes profit " + percent(*target) + " " + above + " the entry price.");
  if (auto trail = r.take_number("trailing_stop_pct"))
    out.push_back("Trailing stop " + percent(*trail) + " " + below + " the " + (r.is_short() ? "lowest" : "highest") +
                  " price since the entry.");
}

void say_size_and_costs(Reading& r, std::vector<std::string>& out) {
  if (auto shares = r.take_number("position_size_shares")) {
    out.push_back(fmt::format("Trades {} shares each time.", *shares));
    // Marks the percent field as said even when it is present, so it is hidden whenever a share
    // count is given.
    r.said.insert("position_size_pct");  // the share count wins over a share of the cash
  } else if (auto share = r.take_number("position_size_pct")) {
    out.push_back("Puts " + percent(*share) + " of the cash into each trade.");
  }
  if (auto capital = r.take_number("initial_capital")) out.push_back("Starts with " + money(*capital) + " in cash.");

  const std::optional<double> commission = r.take_number("commission_pct");
  const std::optional<double> per_fill = r.take_number("commission_per_trade");
  std::vector<std::string> parts;
  // A zero amount is left out. Commission 0.1 with 1 per fill gives "Commission 0.1% of each
  // fill's value plus 1 per fill.". Only zeros given gives "No commission.", and neither field
  // given gives no sentence.
  if (commission.value_or(0) != 0) parts.push_back(percent(*commission) + " of each fill's value");
  if (per_fill.value_or(0) != 0) parts.push_back(money(*per_fill) + " per fill");
  if (!parts.empty()) {
    out.push_back("Commission " + joined(parts, " plus ") + ".");
  } else if (commission || per_fill) {
    out.push_back("No commission.");
  }
  if (auto slippage = r.take_number("slippage_pct"))
    out.push_back(*slippage != 0 ? "Slippage " + percent(*slippage) + " on market fills." : "No slippage.");
}

}  // namespace

std::vector<std::string> strategy_in_words(const json::object& strategy) {
  Reading reading{strategy, {}};
  std::vector<std::string> out;
  say_what_and_where(reading, out);
  say_rules(reading, out);
  say_exits_by_price(reading, out);
  say_size_and_costs(reading, out);
  // Fields with no words of their own; an unset one (null) says nothing.
  for (const auto& [name, value] : strategy)
    if (!value.is_null() && !reading.said.contains(name)) out.push_back(name_value(name, value));
  return out;
}

}  // namespace report
