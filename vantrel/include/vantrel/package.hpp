#pragma once
// The package's three entry points, as one object a caller obtains before it
// calls any of them. The agent reaches the package only when a backtest is asked for.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <functional>

#include "vantrel/bar_table.hpp"
#include "vantrel/engine.hpp"
#include "vantrel/schemas.hpp"

namespace vantrel {

struct Package {
  // strategy_llm_parser.parse_strategy
  std::function<boost::json::object(const boost::json::value& prompt)> parse_strategy;
  // schemas.StrategyConfig
  std::function<StrategyConfig(const boost::json::object& fields)> make_config;
  // engine.BacktestEngine
  std::function<BacktestEngine(const StrategyConfig& config)> make_engine;
};

// The package, set up on first use.
const Package& package();

}  // namespace vantrel
