/*
 * Returns one shared Package whose three entry points parse a prompt, build a StrategyConfig from
 * JSON fields, and build a BacktestEngine.
 */
#include "vantrel/package.hpp"

#include "vantrel/strategy_llm_parser.hpp"

namespace vantrel {

const Package& package() {
  // Built on the first call, with thread-safe initialisation; every caller gets a reference to
  // this same object.
  static const Package entry_points{
      [](const boost::json::value& prompt) { return parse_strategy(prompt); },
      [](const boost::json::object& fields) { return StrategyConfig(fields); },
      [](const StrategyConfig& config) { return BacktestEngine(config); },
  };
  return entry_points;
}

}  // namespace vantrel
