// Summary statistics, each defined as backtesting.py defines it, so that a
// trader who knows that library reads the same numbers here.
#include "vantrel/metrics.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "elementary_math.hpp"

namespace vantrel {

namespace json = boost::json;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Undefined values (no trades, no losing trade, no volatility) are written as null.
json::value number(double x) { return std::isfinite(x) ? json::value(x) : json::value(nullptr); }

double days_between(const BarTime& a, const BarTime& b) {
  return std::chrono::duration<double, std::ratio<86400>>(b.instant - a.instant).count();
}

// exp(mean(log(1 + r))) - 1 over returns where an undefined return counts as 0,
// and 0 when any 1 + r is not positive.
double geometric_mean(const std::vector<double>& returns) {
  if (returns.empty()) return nan;
  double logs = 0;
  for (double r : returns) {
    const double growth = 1.0 + (std::isnan(r) ? 0.0 : r);
    if (growth <= 0) return 0;
    logs += elementary::log(growth);
  }
  return elementary::exp(logs / static_cast<double>(returns.size())) - 1.0;
}

struct PeriodReturns {
  std::vector<double> returns;  // the first is undefined (NaN), as a percent change series
  double periods_per_year = nan;
};

// The equity at the last bar of each day (or week/month for bars that far
// apart), as relative changes, with the number of such periods in a year.
PeriodReturns period_returns(const BarTable& bars, const std::vector<double>& equity) {
  PeriodReturns out;
  const std::size_t n = bars.size();
  if (n < 2) return out;
  std::vector<double> gaps;
  gaps.reserve(n - 1);
  for (std::size_t i = 1; i < n; ++i) gaps.push_back(days_between(bars.index[i - 1], bars.index[i]));
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  const auto bar_days = static_cast<long>(gaps[gaps.size() / 2]);

  std::size_t weekend_bars = 0;
  for (const auto& t : bars.index) {
    const auto weekday = std::chrono::weekday{local_day(t)};
    if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) ++weekend_bars;
  }
  const bool has_weekends = static_cast<double>(weekend_bars) / static_cast<double>(n) > 2.0 / 7.0 * 0.6;
  // A bucket per day, or per week/month for weekly and monthly bars.
  std::function<long(const BarTime&)> bucket = [](const BarTime& t) {
    return static_cast<long>(local_day(t).time_since_epoch().count());
  };
  if (bar_days == 7) {
    out.periods_per_year = 52;
    // Weeks ending on Sunday, as a weekly resample labels them.
    bucket = [](const BarTime& t) { return static_cast<long>((local_day(t).time_since_epoch().count() + 3) / 7); };
  } else if (bar_days >= 28 && bar_days <= 31) {
    out.periods_per_year = 12;
    bucket = [](const BarTime& t) {
      const std::chrono::year_month_day ymd{local_day(t)};
      return static_cast<long>(static_cast<int>(ymd.year()) * 12 + static_cast<int>(static_cast<unsigned>(ymd.month())));
    };
  } else {
    out.periods_per_year = has_weekends ? 365 : 252;
  }

  std::vector<double> last_in_bucket;
  long current = bucket(bars.index[0]);
  for (std::size_t i = 0; i < n; ++i) {
    const long b = bucket(bars.index[i]);
    if (i == 0 || b != current) last_in_bucket.push_back(equity[i]);
    else last_in_bucket.back() = equity[i];
    current = b;
  }
  out.returns.push_back(nan);
  for (std::size_t k = 1; k < last_in_bucket.size(); ++k)
    out.returns.push_back(last_in_bucket[k] / last_in_bucket[k - 1] - 1.0);
  return out;
}

}  // namespace

json::object summarize(const BarTable& bars, const Simulation& run, double initial_capital) {
  const std::size_t n = bars.size();
  const std::vector<double>& equity = run.equity;
  json::object m;

  m["start"] = n ? json::value(format_bar_time(bars.index.front())) : json::value(nullptr);
  m["end"] = n ? json::value(format_bar_time(bars.index.back())) : json::value(nullptr);
  m["duration_days"] = n ? days_between(bars.index.front(), bars.index.back()) : 0.0;
  const auto exposed = static_cast<double>(std::count(run.in_market.begin(), run.in_market.end(), true));
  m["exposure_time_pct"] = n ? exposed / static_cast<double>(n) * 100.0 : 0.0;

  const double final_equity = n ? equity.back() : initial_capital;
  m["equity_final"] = number(final_equity);
  m["equity_peak"] = number(n ? *std::max_element(equity.begin(), equity.end()) : initial_capital);
  m["return_pct"] = number((final_equity - initial_capital) / initial_capital * 100.0);
  m["buy_and_hold_return_pct"] = number(n ? (bars.close.back() - bars.close.front()) / bars.close.front() * 100.0 : nan);

  // Annualised figures compound the mean daily return (backtesting.py's approach).
  const PeriodReturns daily = period_returns(bars, equity);
  const double g = geometric_mean(daily.returns);
  const double years = daily.periods_per_year;
  const double annual_return = elementary::pow(1.0 + g, years) - 1.0;
  double variance = nan;
  {
    std::vector<double> defined;
    for (double r : daily.returns)
      if (!std::isnan(r)) defined.push_back(r);
    if (defined.size() > 1) {
      const double mean = std::accumulate(defined.begin(), defined.end(), 0.0) / static_cast<double>(defined.size());
      double squares = 0;
      for (double r : defined) squares += (r - mean) * (r - mean);
      variance = squares / static_cast<double>(defined.size() - 1);
    }
    double downside = 0;
    for (double r : defined) downside += std::min(r, 0.0) * std::min(r, 0.0);
    const double downside_deviation =
        defined.empty() ? nan : std::sqrt(downside / static_cast<double>(defined.size())) * std::sqrt(years);
    const double volatility =
        std::sqrt(elementary::pow(variance + (1 + g) * (1 + g), years) - elementary::pow(1 + g, 2 * years));
    m["return_ann_pct"] = number(annual_return * 100.0);
    m["volatility_ann_pct"] = number(volatility * 100.0);
    m["sharpe_ratio"] = number(volatility > 0 ? annual_return / volatility : nan);
    m["sortino_ratio"] = number(downside_deviation > 0 ? annual_return / downside_deviation : nan);
  }

  // Drawdown from the running peak; its duration runs from the last bar at a
  // peak to the bar that regains it (or to the last bar).
  double peak = -std::numeric_limits<double>::infinity(), max_drawdown = 0, longest_days = 0;
  std::size_t last_at_peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    peak = std::max(peak, equity[i]);
    const double dd = 1.0 - equity[i] / peak;
    max_drawdown = std::max(max_drawdown, dd);
    const bool at_peak = dd == 0;
    if ((at_peak || i + 1 == n) && i > last_at_peak + 1)
      longest_days = std::max(longest_days, days_between(bars.index[last_at_peak], bars.index[i]));
    if (at_peak) last_at_peak = i;
  }
  m["max_drawdown_pct"] = number(-max_drawdown * 100.0);
  // No drawdown at all: the duration is undefined, not zero.
  m["max_drawdown_duration_days"] = number(max_drawdown > 0 ? longest_days : nan);
  m["calmar_ratio"] = number(max_drawdown > 0 ? annual_return / max_drawdown : nan);

  const auto& trades = run.trades;
  std::vector<double> returns;
  for (const auto& t : trades) returns.push_back(t.return_pct / 100.0);
  double wins = 0, gains = 0, losses = 0;
  for (double r : returns) {
    if (r > 0) ++wins, gains += r;
    if (r < 0) losses -= r;
  }
  const bool any = !returns.empty();
  m["trades"] = trades.size();
  m["win_rate_pct"] = number(any ? wins / static_cast<double>(returns.size()) * 100.0 : nan);
  m["best_trade_pct"] = number(any ? *std::max_element(returns.begin(), returns.end()) * 100.0 : nan);
  m["worst_trade_pct"] = number(any ? *std::min_element(returns.begin(), returns.end()) * 100.0 : nan);
  m["avg_trade_pct"] = number(any ? geometric_mean(returns) * 100.0 : nan);
  m["expectancy_pct"] =
      number(any ? std::accumulate(returns.begin(), returns.end(), 0.0) / static_cast<double>(returns.size()) * 100.0 : nan);
  m["profit_factor"] = number(losses > 0 ? gains / losses : nan);
  return m;
}

}  // namespace vantrel
