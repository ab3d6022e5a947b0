/*
 * Runs a strategy over a table of bars and shapes the outcome as JSON. simulate walks the bars
 * once: at each bar's open it first fills the order the previous close decided, then checks stops
 * and targets, then time and end-of-data exits, marks equity at the close, and only then feeds
 * that close to the signals and the ATR. Orders therefore always fill one bar after the close that
 * triggered them. run turns the simulation into the strategy echo, the period, the metrics from
 * summarize, the trade list and a thinned equity curve.
 */
#include "vantrel/engine.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "vantrel/indicators.hpp"
#include "vantrel/metrics.hpp"
#include "vantrel/signals.hpp"

namespace vantrel {

namespace json = boost::json;

namespace {

// The equity curve in a result keeps at most this many points.
constexpr std::size_t equity_curve_points = 300;

// entry_price already carries the entry slippage, and entry_commission is charged again against
// the trade's profit when it closes.
struct Position {
  std::size_t entry_bar;
  double entry_price;
  double quantity;
  double entry_commission;
  double extreme;  // best price seen since entry, for the trailing stop
  double atr;      // the ATR at the signal bar's close, for stops and targets in ATRs
};

json::value finite_or_null(double x) { return std::isfinite(x) ? json::value(x) : json::value(nullptr); }

}  // namespace

BacktestEngine::BacktestEngine(StrategyConfig config) : config_(std::move(config)) {}

// equity and in_market are sized to the bars before anything else, so an empty table returns empty
// vectors and no trades.
Simulation BacktestEngine::simulate(const BarTable& bars) const {
  const std::size_t n = bars.size();
  Simulation out;
  out.equity.assign(n, config_.initial_capital);
  out.in_market.assign(n, false);
  if (n == 0) return out;

  SignalReader signals(config_.entry, config_.exit);
  const bool is_long = config_.direction == "long";
  // side is +1 for a long and -1 for a short, so one formula serves both: a short entered at 100
  // and closed at 90 earns -1 * (90 - 100) * q = 10q.
  const double side = is_long ? 1.0 : -1.0;
  const double slip = config_.slippage_pct / 100.0;
  // A percentage of the traded value plus a fixed fee per trade: 10000 traded at 0.1% with a fee
  // of 1 costs 11.
  const auto commission = [&](double value) {
    return value * (config_.commission_pct / 100.0) + config_.commission_per_trade;
  };

  double cash = config_.initial_capital;
  std::optional<Position> position;
  enum class Pending { none, enter, exit } pending = Pending::none;
  // Stops and targets in ATRs need the ATR known when the entry is decided; until
  // it is defined (its warm-up) an entry signal is not acted on.
  const bool sized_by_atr = config_.stop_loss_atr || config_.take_profit_atr;
  indicators::Atr atr(config_.atr_period);
  double signal_atr = indicators::undefined;

  const auto close_position = [&](std::size_t bar, double price, const char* reason) {
    const double fee = commission(price * position->quantity);
    // A short's entry added the sale proceeds to cash, so closing it subtracts the buy-back cost.
    cash += side * price * position->quantity - fee;
    Trade t;
    t.entry_bar = position->entry_bar;
    t.exit_bar = bar;
    t.side = config_.direction;
    t.entry_price = position->entry_price;
    t.exit_price = price;
    t.quantity = position->quantity;
    t.profit = side * (price - position->entry_price) * position->quantity - position->entry_commission - fee;
    // The return is on the entry notional, net of both commissions.
    t.return_pct = t.profit / (position->entry_price * position->quantity) * 100.0;
    t.exit_reason = reason;
    out.trades.push_back(std::move(t));
    position.reset();
  };
  // A market exit pays the slippage: a long sells lower, a short buys higher.
  const auto market_exit = [&](double price) { return price * (1.0 - side * slip); };

  for (std::size_t i = 0; i < n; ++i) {
    // Quantity is the fixed share count or a percentage of cash, capped by what cash pays after
    // the fixed fee. With cash 10000, price 100, 0.1% and a fee of 1: per_share 100.1, affordable
    // floor(9999 / 100.1) = 99.
    if (pending == Pending::enter && !position && !(sized_by_atr && std::isnan(signal_atr))) {
      const double price = bars.open[i] * (1.0 + side * slip);
      const double per_share = price * (1.0 + config_.commission_pct / 100.0);
      const double affordable = std::floor((cash - config_.commission_per_trade) / per_share);
      double quantity = config_.position_size_shares
                            ? *config_.position_size_shares
                            : std::floor((cash * (config_.position_size_pct / 100.0) - config_.commission_per_trade) /
                                         per_share);
      quantity = std::min(quantity, affordable);
      if (quantity >= 1) {
        const double fee = commission(price * quantity);
        cash -= side * price * quantity + fee;
        // The trailing extreme starts at the raw open, not at the slipped entry price.
        position = Position{i, price, quantity, fee, bars.open[i], signal_atr};
      }
    } else if (pending == Pending::exit && position) {
      close_position(i, market_exit(bars.open[i]), "signal");
    }
    // An order lives for one bar only: an entry skipped for lack of cash, for less than one share
    // or for an undefined ATR is dropped, not retried.
    pending = Pending::none;

    if (position) {
      const double entry = position->entry_price;
      std::optional<double> stop;
      const char* stop_reason = "stop_loss";
      // A 5% stop on an entry at 100 sits at 95 for a long and at 105 for a short.
      if (config_.stop_loss_pct) stop = entry * (1.0 - side * *config_.stop_loss_pct / 100.0);
      // Given both ways, the stop nearer the entry wins, and so does the nearer target.
      if (config_.stop_loss_atr) {
        const double atr_stop = entry - side * *config_.stop_loss_atr * position->atr;
        if (!stop || side * (atr_stop - *stop) > 0) stop = atr_stop;
      }
      if (config_.trailing_stop_pct) {
        const double trail = position->extreme * (1.0 - side * *config_.trailing_stop_pct / 100.0);
        // A tighter trailing stop replaces the fixed one and also changes the exit reason to
        // trailing_stop.
        if (!stop || side * (trail - *stop) > 0) stop = trail, stop_reason = "trailing_stop";
      }
      std::optional<double> target;
      if (config_.take_profit_pct) target = entry * (1.0 + side * *config_.take_profit_pct / 100.0);
      if (config_.take_profit_atr) {
        const double atr_target = entry + side * *config_.take_profit_atr * position->atr;
        if (!target || side * (atr_target - *target) < 0) target = atr_target;
      }

      // Prices against the position are lows for a long, highs for a short.
      const double adverse = is_long ? bars.low[i] : bars.high[i];
      const double favourable = is_long ? bars.high[i] : bars.low[i];
      // The bar a position opens on skips the open checks, since it was filled at that very open.
      const bool opened_here = position->entry_bar == i;
      // Gaps through a level exit at the open, the stop with slippage and the target without.
      // Inside the bar the stop is tested before the target, so a bar touching both counts as
      // stopped out.
      if (stop && !opened_here && side * (bars.open[i] - *stop) <= 0) {
        close_position(i, market_exit(bars.open[i]), stop_reason);
      } else if (target && !opened_here && side * (bars.open[i] - *target) >= 0) {
        close_position(i, bars.open[i], "take_profit");
      } else if (stop && side * (adverse - *stop) <= 0) {
        close_position(i, market_exit(*stop), stop_reason);
      } else if (target && side * (favourable - *target) >= 0) {
        close_position(i, *target, "take_profit");
      } else {
        // The extreme advances only on bars that keep the position, after the checks, so the trail
        // a bar is checked against comes from earlier bars.
        position->extreme = is_long ? std::max(position->extreme, bars.high[i]) : std::min(position->extreme, bars.low[i]);
      }
    }

    // With exit_after_bars 3, an entry at bar 5 closes at the close of bar 8, with slippage.
    if (position && config_.exit_after_bars &&
        i == position->entry_bar + static_cast<std::size_t>(*config_.exit_after_bars)) {
      close_position(i, market_exit(bars.close[i]), "time_exit");
    }
    // The last bar closes any open position, so every trade in the result is closed.
    if (position && i + 1 == n) {
      close_position(i, market_exit(bars.close[i]), "end_of_data");
    }
    // Equity is marked to the close; for a short this subtracts the cost of buying back.
    out.equity[i] = cash + (position ? side * bars.close[i] * position->quantity : 0.0);

    // The close of bar i is known only now; what it decides happens at bar i+1.
    signals.advance(bars, i);
    // signal_atr is the ATR through bar i, the value the entry at bar i+1 is sized by.
    signal_atr = atr.next(bars.high[i], bars.low[i], bars.close[i]);
    // No order is decided on the last bar, which has no next open to fill it.
    if (i + 1 < n) {
      if (!position && signals.entry()) pending = Pending::enter;
      else if (position && signals.exit()) pending = Pending::exit;
    }
  }
  // A trade marks its bars as in market from entry through exit, both included.
  for (const Trade& t : out.trades)
    std::fill(out.in_market.begin() + static_cast<std::ptrdiff_t>(t.entry_bar),
              out.in_market.begin() + static_cast<std::ptrdiff_t>(t.exit_bar) + 1, true);
  return out;
}

json::value BacktestEngine::run(const BarTable& bars) const {
  const Simulation sim = simulate(bars);
  json::object result;
  result["strategy"] = config_.to_json();
  json::object period{{"start", nullptr}, {"end", nullptr}, {"bars", bars.size()}};
  if (!bars.empty()) {
    period["start"] = format_bar_time(bars.index.front());
    period["end"] = format_bar_time(bars.index.back());
  }
  result["period"] = std::move(period);
  result["metrics"] = summarize(bars, sim, config_.initial_capital);

  json::array trades;
  for (const Trade& t : sim.trades) {
    trades.push_back(json::object{{"entry_time", format_bar_time(bars.index[t.entry_bar])},
                                  {"exit_time", format_bar_time(bars.index[t.exit_bar])},
                                  {"side", t.side},
                                  {"entry_price", finite_or_null(t.entry_price)},
                                  {"exit_price", finite_or_null(t.exit_price)},
                                  {"quantity", t.quantity},
                                  {"profit", finite_or_null(t.profit)},
                                  {"return_pct", finite_or_null(t.return_pct)},
                                  {"exit_reason", t.exit_reason}});
  }
  result["trades"] = std::move(trades);

  json::array curve;
  const std::size_t n = bars.size();
  // The stride keeps the curve near equity_curve_points: for n = 1000, (1000 + 296) / 298 = 4
  // gives bars 0, 4, ..., 996, and bar 999 is appended, 251 points.
  const std::size_t step = std::max<std::size_t>(1, (n + equity_curve_points - 4) / (equity_curve_points - 2));
  for (std::size_t i = 0; i < n; i += step)
    curve.push_back(json::object{{"time", format_bar_time(bars.index[i])}, {"equity", finite_or_null(sim.equity[i])}});
  // The final bar is appended when the stride skipped it, so the curve ends at the final equity.
  if (n > 0 && (n - 1) % step != 0)
    curve.push_back(json::object{{"time", format_bar_time(bars.index[n - 1])}, {"equity", finite_or_null(sim.equity[n - 1])}});
  result["equity_curve"] = std::move(curve);
  return result;
}

}  // namespace vantrel
