#pragma once
// StrategyConfig: a strategy as the engine runs it, built member by member from
// the mapping that parse_strategy gives (or that a caller writes by hand).
#include <boost/json/object.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value a condition compares: a price column, an indicator or a constant.
struct Operand {
  // close, open, high, low, sma, ema, rsi, macd, bollinger, atr,
  // highest_high, lowest_low, or value (a constant).
  std::string indicator;
  int period = 0;              // sma, ema, rsi, bollinger, atr, highest_high, lowest_low
  int fast = 0, slow = 0, signal = 0;  // macd
  double width = 0;            // bollinger: standard deviations
  std::string output;          // macd: line/signal/histogram; bollinger: upper/middle/lower
  double value = 0;            // value
  int shift = 0;               // the value this many bars ago (not for constants)

  bool operator==(const Operand&) const = default;
};

struct Condition {
  Operand left;
  std::string op;  // crosses_above, crosses_below, above, below
  Operand right;
};

// Alternatives joined by "or", each a list of conditions joined by "and".
using Rule = std::vector<std::vector<Condition>>;

struct StrategyConfig {
  std::string symbol;
  std::string timeframe;             // the broker's bar size, e.g. "1 day", "30 mins"
  std::string direction = "long";    // long or short
  Rule entry;
  Rule exit;                         // may be empty when a stop or target ends trades
  std::optional<double> stop_loss_pct;
  std::optional<double> take_profit_pct;
  std::optional<double> trailing_stop_pct;
  std::optional<double> stop_loss_atr;     // multiples of the ATR at the signal bar
  std::optional<double> take_profit_atr;
  int atr_period = 14;                     // the ATR those multiples use
  std::optional<int> exit_after_bars;      // exit at the close of the Nth bar after the entry bar
  double position_size_pct = 100;    // of equity, used when no share count is given
  std::optional<double> position_size_shares;
  double initial_capital = 100000;
  double commission_pct = 0;         // of each fill's value
  double commission_per_trade = 0;   // per fill, in account currency
  double slippage_pct = 0;

  // Each member of `fields` sets the field of the same name; an unknown name, a
  // value of the wrong kind or a missing symbol/timeframe/entry throws ConfigError.
  explicit StrategyConfig(const boost::json::object& fields);

  // The configuration as a mapping of the same form it was built from.
  boost::json::object to_json() const;
};

}  // namespace vantrel
