#include "vantrel/strategy_llm_parser.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "prompt_parts.hpp"

namespace vantrel {

namespace json = boost::json;

namespace {

json::object read_strategy(const json::value& prompt) {
  if (prompt.is_null()) throw StrategyParseError("no strategy given: the prompt is null");
  if (!prompt.is_string()) throw StrategyParseError("the strategy prompt must be a text");
  const std::string original(prompt.get_string());
  if (std::all_of(original.begin(), original.end(), [](unsigned char c) { return std::isspace(c); }))
    throw StrategyParseError("the strategy prompt is empty");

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
  // "sell when ATR(10) > 2.5 ... a 2x ATR stop": the stop's ATR may be that one or the usual 14 bars.
  if ((settings.contains("stop_loss_atr") || settings.contains("take_profit_atr")) && !settings.contains("atr_period"))
    for (const json::array* rule : {&rules.entry, &rules.exit})
      for (const json::value& alternative : *rule)
        for (const json::value& c : alternative.as_array())
          for (const char* side : {"left", "right"})
            if (const json::object& o = c.at(side).as_object(); o.at("indicator") == "atr" && o.at("period") != json::value(14))
              throw StrategyParseError("the rules use ATR(" + json::serialize(o.at("period")) +
                                       ") and the ATR stop or target gives no length: write it, e.g. '2x ATR(" +
                                       json::serialize(o.at("period")) + ") stop' or 'ATR length 14'");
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
