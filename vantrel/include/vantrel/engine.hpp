#pragma once
// BacktestEngine: runs one strategy over a bar table, bar by bar.
//
// Signals are read at a bar's close and filled at the next bar's open, so no
// decision sees a later bar. Stops, trailing stops and targets are checked
// inside each bar; when one bar touches both the stop and the target the stop
// is assumed to come first.
#include <boost/json/value.hpp>

#include <string>
#include <vector>

#include "vantrel/bar_table.hpp"
#include "vantrel/schemas.hpp"

namespace vantrel {

struct Trade {
  std::size_t entry_bar = 0, exit_bar = 0;
  std::string side;  // long or short
  double entry_price = 0, exit_price = 0;  // fill prices, slippage included
  double quantity = 0;
  double profit = 0;       // after both commissions
  double return_pct = 0;   // profit over the entry value, in percent
  std::string exit_reason; // signal, stop_loss, trailing_stop, take_profit, time_exit, end_of_data
};

// What a run produced before it is summarised.
struct Simulation {
  std::vector<Trade> trades;
  std::vector<double> equity;  // at each bar's close
  std::vector<bool> in_market; // a position was open at some time during the bar
};

class BacktestEngine {
 public:
  explicit BacktestEngine(StrategyConfig config);

  Simulation simulate(const BarTable& bars) const;
  // The strategy, the period, the metrics, the trades and a thinned equity curve.
  boost::json::value run(const BarTable& bars) const;

  const StrategyConfig& config() const { return config_; }

 private:
  StrategyConfig config_;
};

}  // namespace vantrel
