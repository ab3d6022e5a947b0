#include "vantrel/strategy_llm_parser.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "prompt_parts.hpp"

namespace vantrel {

namespace json = boost::json;

namespace {

// Conditions that no bar can meet are a misreading or a slip of the pen, never a
// strategy to test: two numbers compared with each other, or one alternative that
// needs a line both above and below another line, or above a number and below a
// smaller one.
void refuse_impossible(const json::array& rule, const char* role) {
  const auto refuse = [role] {
    throw StrategyParseError(std::string("the ") + role +
                             " rule needs a line both above and below the same level on one bar, which never happens");
  };
  for (const json::value& alternative : rule) {
    std::vector<std::pair<std::string, std::string>> above;  // (x, y): x above y on the bar
    std::map<std::string, double> floor, ceiling;            // x above floor[x], x below ceiling[x]
    for (const json::value& c : alternative.as_array()) {
      const json::object& condition = c.as_object();
      const json::value *left = &condition.at("left"), *right = &condition.at("right");
      const bool left_value = left->at("indicator") == "value", right_value = right->at("indicator") == "value";
      if (left_value && right_value)
        throw StrategyParseError(std::string("the ") + role + " rule compares two numbers (" +
                                 json::serialize(left->at("value")) + " and " + json::serialize(right->at("value")) +
                                 "): say what each one is, e.g. '3 EMA crosses below 8 EMA'");
      const json::string& op = condition.at("op").as_string();
      if (op == "below" || op == "crosses_below") std::swap(left, right);
      // Now the rule needs *left above *right on the bar.
      if (right->at("indicator") == "value" || left->at("indicator") == "value") {
        const bool level_below = right->at("indicator") == "value";
        const std::string line = json::serialize(level_below ? *left : *right);
        const double level = (level_below ? *right : *left).at("value").to_number<double>();
        auto& bounds = level_below ? floor : ceiling;
        const auto [it, fresh] = bounds.try_emplace(line, level);
        if (!fresh) it->second = level_below ? std::max(it->second, level) : std::min(it->second, level);
        if (floor.count(line) && ceiling.count(line) && floor[line] >= ceiling[line]) refuse();
        continue;
      }
      std::string x = json::serialize(*left), y = json::serialize(*right);
      if (std::find(above.begin(), above.end(), std::make_pair(y, x)) != above.end()) refuse();
      above.emplace_back(std::move(x), std::move(y));
    }
  }
}

json::object read_strategy(const json::value& prompt) {
  if (prompt.is_null()) throw StrategyParseError("no strategy given: the prompt is null");
  if (!prompt.is_string()) throw StrategyParseError("the strategy prompt must be a text");
  const std::string original(prompt.get_string());
  if (std::all_of(original.begin(), original.end(), [](unsigned char c) { return std::isspace(c); }))
    throw StrategyParseError("the strategy prompt is empty");
  // The reader's patterns recurse once per character they span; a bound on the text keeps that far
  // inside the stack. A strategy in words is a paragraph, not pages.
  constexpr std::size_t longest_prompt = 4000;
  if (original.size() > longest_prompt)
    throw StrategyParseError("the strategy prompt is too long (" + std::to_string(original.size()) +
                             " characters); describe it in at most " + std::to_string(longest_prompt));

  std::string text = original;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
  });

  json::object out;
  out["symbol"] = prompt::read_symbol(original, text);
  text = prompt::normalized_text(text);
  json::object settings;
  prompt::read_settings(text, settings);
  const std::string timeframe = prompt::read_timeframe(text);
  out["timeframe"] = timeframe.empty() ? "1 day" : timeframe;
  prompt::read_bar_settings(text, std::string(out["timeframe"].as_string()), settings);
  prompt::read_declared_settings(text, settings);

  const bool has_exit_order = settings.contains("stop_loss_pct") || settings.contains("take_profit_pct") ||
                              settings.contains("trailing_stop_pct") || settings.contains("stop_loss_atr") ||
                              settings.contains("take_profit_atr") || settings.contains("exit_after_bars");
  prompt::Rules rules = prompt::read_rules(text, std::string(out["timeframe"].as_string()), settings);
  if (rules.entry.empty())
    throw StrategyParseError("no entry rule found (e.g. 'buy when the close crosses above the 50-day SMA')");
  if (rules.exit.empty() && !has_exit_order)
    throw StrategyParseError(
        "no exit found: give an exit rule (e.g. 'sell when RSI rises above 70'), a stop loss, a take profit, a "
        "trailing stop or a time exit");
  // "sell when ATR(10) > 2.5 ... a 2x ATR stop": the stop's ATR may be that one or the usual 14 bars. Beside
  // a rule's ATR(14) ("ATR(14) < ATR(50) ... 1.5 ATR stop"), the usual one is the one written plainly.
  if ((settings.contains("stop_loss_atr") || settings.contains("take_profit_atr")) && !settings.contains("atr_period")) {
    const json::object* other = nullptr;
    bool usual = false;
    for (const json::array* rule : {&rules.entry, &rules.exit})
      for (const json::value& alternative : *rule)
        for (const json::value& c : alternative.as_array())
          for (const char* side : {"left", "right"})
            if (const json::object& o = c.at(side).as_object(); o.at("indicator") == "atr") {
              if (o.at("period") == json::value(14)) usual = true;
              else other = &o;
            }
    if (other && !usual)
      throw StrategyParseError("the rules use ATR(" + json::serialize(other->at("period")) +
                               ") and the ATR stop or target gives no length: write it, e.g. '2x ATR(" +
                               json::serialize(other->at("period")) + ") stop' or 'ATR length 14'");
  }
  refuse_impossible(rules.entry, "entry");
  refuse_impossible(rules.exit, "exit");
  // "sell 20sma > 50sma ... and sell 20sma > 50sma", "exit after 20 bars, or earlier if it hits": a
  // way out that is a way in would close every trade as it opens; the words say two things.
  for (const json::value& way_out : rules.exit)
    if (std::find(rules.entry.begin(), rules.entry.end(), way_out) != rules.entry.end())
      throw StrategyParseError("the same condition opens and closes the trade: " + json::serialize(way_out));
  out["direction"] = rules.direction;
  out["entry"] = std::move(rules.entry);
  out["exit"] = std::move(rules.exit);
  for (const char* name : {"stop_loss_pct", "take_profit_pct", "trailing_stop_pct"})
    out[name] = settings.contains(name) ? settings.at(name) : json::value(nullptr);
  for (const char* name : {"stop_loss_atr", "take_profit_atr"})
    out[name] = settings.contains(name) ? settings.at(name) : json::value(nullptr);
  out["atr_period"] = settings.contains("atr_period") ? settings.at("atr_period") : json::value(14);
  out["exit_after_bars"] = settings.contains("exit_after_bars") ? settings.at("exit_after_bars") : json::value(nullptr);
  out["position_size_pct"] = settings.contains("position_size_pct") ? settings.at("position_size_pct") : 100.0;
  out["position_size_shares"] =
      settings.contains("position_size_shares") ? settings.at("position_size_shares") : json::value(nullptr);
  out["initial_capital"] = settings.contains("initial_capital") ? settings.at("initial_capital") : 100000.0;
  for (const char* name : {"commission_pct", "commission_per_trade", "slippage_pct"})
    out[name] = settings.contains(name) ? settings.at(name) : 0.0;
  return out;
}

}  // namespace

json::object parse_strategy(const json::value& prompt) {
  try {
    return read_strategy(prompt);
  } catch (const std::out_of_range&) {
    // std::stoi and std::stod refuse a number beyond int or double this way.
    throw StrategyParseError("a number in the strategy is too large to read");
  }
}

}  // namespace vantrel
