/*
 * Streaming indicator states, each of whose next() takes one bar's value and returns the indicator
 * through that bar, or undefined during warm-up; the series functions run a fresh state over a
 * whole series. Sma and Bollinger keep ring buffers of the last period values; Smoothing seeds
 * with a simple mean and then smooths exponentially. Rsi and Atr smooth with a factor of 1/period.
 */
#include "vantrel/indicators.hpp"

#include <algorithm>
#include <cmath>

namespace vantrel::indicators {

namespace {

// A period of zero or less becomes 0, which makes the states return undefined for every input.
std::size_t count(int period) { return period > 0 ? static_cast<std::size_t>(period) : 0; }

}  // namespace

Sma::Sma(int period) : window_(count(period)) {}

// Once full, the slot at next_slot_ holds the oldest value, which leaves the sum before being
// overwritten. Period 3: 1, 2, 3 give NaN, NaN, 2; then 4 gives (6 - 1 + 4) / 3 = 3.
double Sma::next(double x) {
  const std::size_t n = window_.size();
  if (n == 0) return undefined;
  double& slot = window_[next_slot_];
  if (seen_ >= n) sum_ -= slot;
  slot = x;
  sum_ += x;
  ++seen_;
  if (++next_slot_ == n) next_slot_ = 0;
  return seen_ >= n ? sum_ / static_cast<double>(n) : undefined;
}

Smoothing::Smoothing(int period, double alpha) : period_(count(period)), alpha_(alpha) {}

// Period 3 with alpha 1/3: 3, 6, 9 give NaN, NaN, 6, and 12 then gives 6 + (12 - 6) / 3 = 8.
double Smoothing::next(double x) {
  if (period_ == 0) return undefined;
  ++seen_;
  if (seen_ < period_) {
    level_ += x;
    return undefined;
  }
  if (seen_ == period_) {
    level_ = (level_ + x) / static_cast<double>(period_);
    return level_;
  }
  level_ += (x - level_) * alpha_;
  return level_;
}

Rsi::Rsi(int period) : gain_(period, 1.0 / period), loss_(period, 1.0 / period) {}

// The first close is only stored, so changes start at the second and the RSI is first defined
// after period + 1 closes. No loss over the window gives 100.
double Rsi::next(double close) {
  const double previous = previous_;
  previous_ = close;
  if (std::isnan(previous)) return undefined;
  const double change = close - previous;
  const double gain = gain_.next(change > 0 ? change : 0.0);
  const double loss = loss_.next(change < 0 ? -change : 0.0);
  if (std::isnan(gain)) return undefined;
  return loss == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + gain / loss);
}

Macd::Macd(int fast, int slow, int signal) : fast_(fast), slow_(slow), signal_(signal) {}

// The line is undefined until both averages are; the signal averages only defined line values, so
// its warm-up starts after the slower average's.
MacdValue Macd::next(double close) {
  MacdValue v;
  const double fast = fast_.next(close);
  const double slow = slow_.next(close);
  if (std::isnan(fast) || std::isnan(slow)) return v;
  v.line = fast - slow;
  v.signal = signal_.next(v.line);
  v.histogram = v.line - v.signal;
  return v;
}

Bollinger::Bollinger(int period, double width) : window_(count(period)), width_(width) {}

// The deviation is the population one, divided by n. The slot is read before being overwritten, so
// it still holds the value leaving the window.
Bands Bollinger::next(double close) {
  const std::size_t n = window_.size();
  if (n == 0) return {};
  double& slot = window_[next_slot_];
  if (++next_slot_ == n) next_slot_ = 0;
  // Welford-style updates keep the squared deviations exact enough over long
  // series, where a running sum of squares would cancel.
  if (seen_ < n) {
    const double delta = close - mean_;
    mean_ += delta / static_cast<double>(seen_ + 1);
    m2_ += delta * (close - mean_);
  } else {
    const double outgoing = slot, old_mean = mean_;
    mean_ += (close - outgoing) / static_cast<double>(n);
    m2_ += (close - outgoing) * (close - mean_ + outgoing - old_mean);
  }
  slot = close;
  ++seen_;
  if (seen_ < n) return {};
  const double deviation = std::sqrt(std::max(m2_, 0.0) / static_cast<double>(n));
  return {mean_ + width_ * deviation, mean_, mean_ - width_ * deviation};
}

Atr::Atr(int period) : smoothing_(period, 1.0 / period) {}

// True range needs the previous close, so the first bar is undefined and the first ATR comes after
// period + 1 bars.
double Atr::next(double high, double low, double close) {
  const double previous = previous_close_;
  previous_close_ = close;
  if (std::isnan(previous)) return undefined;
  return smoothing_.next(std::max({high - low, std::abs(high - previous), std::abs(low - previous)}));
}

ExtremeBefore::ExtremeBefore(int period, bool highest) : period_(count(period)), highest_(highest) {}

// Highest or lowest of the period values before the current one, excluding it. The deque keeps
// candidates in monotone order; its front is the extreme of indices i - period to i - 1. Period 2
// over 5, 3, 4 gives NaN, NaN, 5. Equal older values are dropped in favour of the newer one.
double ExtremeBefore::next(double x) {
  if (period_ == 0) return undefined;
  const std::size_t i = seen_++;
  while (!window_.empty() && window_.front().first + period_ < i) window_.pop_front();
  const double result = i >= period_ ? window_.front().second : undefined;
  const auto dominated = [&](double kept) { return highest_ ? kept <= x : kept >= x; };
  while (!window_.empty() && dominated(window_.back().second)) window_.pop_back();
  window_.emplace_back(i, x);
  return result;
}

namespace {

template <class State>
Series over(const Series& values, State state) {
  Series out;
  out.reserve(values.size());
  for (double x : values) out.push_back(state.next(x));
  return out;
}

}  // namespace

Series sma(const Series& values, int period) { return over(values, Sma(period)); }
Series ema(const Series& values, int period) { return over(values, Ema(period)); }
Series rsi(const Series& close, int period) { return over(close, Rsi(period)); }
Series highest_before(const Series& values, int period) { return over(values, ExtremeBefore(period, true)); }
Series lowest_before(const Series& values, int period) { return over(values, ExtremeBefore(period, false)); }

MacdSeries macd(const Series& close, int fast, int slow, int signal) {
  MacdSeries out;
  Macd state(fast, slow, signal);
  for (double x : close) {
    const MacdValue v = state.next(x);
    out.line.push_back(v.line);
    out.signal.push_back(v.signal);
    out.histogram.push_back(v.histogram);
  }
  return out;
}

BollingerSeries bollinger(const Series& close, int period, double width) {
  BollingerSeries out;
  Bollinger state(period, width);
  for (double x : close) {
    const Bands b = state.next(x);
    out.upper.push_back(b.upper);
    out.middle.push_back(b.middle);
    out.lower.push_back(b.lower);
  }
  return out;
}

Series atr(const Series& high, const Series& low, const Series& close, int period) {
  Series out;
  Atr state(period);
  for (std::size_t i = 0; i < close.size(); ++i) out.push_back(state.next(high[i], low[i], close[i]));
  return out;
}

}  // namespace vantrel::indicators
