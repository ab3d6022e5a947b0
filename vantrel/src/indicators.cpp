#include "vantrel/indicators.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>

namespace vantrel::indicators {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::size_t count(int period) { return period > 0 ? static_cast<std::size_t>(period) : 0; }

// Exponential smoothing of `values` from index `first` on (values before it may
// be NaN), seeded with the mean of the first `period` values.
Series smooth(const Series& values, std::size_t first, int period, double alpha) {
  Series out(values.size(), nan);
  const std::size_t n = count(period);
  if (n == 0 || first + n > values.size()) return out;
  double sum = 0;
  for (std::size_t i = first; i < first + n; ++i) sum += values[i];
  double level = sum / static_cast<double>(n);
  out[first + n - 1] = level;
  for (std::size_t i = first + n; i < values.size(); ++i) {
    level += (values[i] - level) * alpha;
    out[i] = level;
  }
  return out;
}

template <class Better>
Series extreme_before(const Series& values, int period, Better better) {
  Series out(values.size(), nan);
  const std::size_t n = count(period);
  if (n == 0) return out;
  std::deque<std::size_t> window;  // indices whose values are monotone, best first
  for (std::size_t i = 0; i < values.size(); ++i) {
    while (!window.empty() && window.front() + n < i) window.pop_front();
    if (i >= n) out[i] = values[window.front()];
    while (!window.empty() && !better(values[window.back()], values[i])) window.pop_back();
    window.push_back(i);
  }
  return out;
}

}  // namespace

Series sma(const Series& values, int period) {
  Series out(values.size(), nan);
  const std::size_t n = count(period);
  if (n == 0) return out;
  double sum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    sum += values[i];
    if (i >= n) sum -= values[i - n];
    if (i + 1 >= n) out[i] = sum / static_cast<double>(n);
  }
  return out;
}

Series ema(const Series& values, int period) { return smooth(values, 0, period, 2.0 / (period + 1.0)); }

Series rsi(const Series& close, int period) {
  Series out(close.size(), nan);
  const std::size_t n = count(period);
  if (n == 0 || close.size() <= n) return out;
  double gain = 0, loss = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const double change = close[i] - close[i - 1];
    (change > 0 ? gain : loss) += std::abs(change);
  }
  gain /= static_cast<double>(n);
  loss /= static_cast<double>(n);
  const auto value = [&] { return loss == 0 ? 100.0 : 100.0 - 100.0 / (1.0 + gain / loss); };
  out[n] = value();
  for (std::size_t i = n + 1; i < close.size(); ++i) {
    const double change = close[i] - close[i - 1];
    gain = (gain * static_cast<double>(n - 1) + (change > 0 ? change : 0)) / static_cast<double>(n);
    loss = (loss * static_cast<double>(n - 1) + (change < 0 ? -change : 0)) / static_cast<double>(n);
    out[i] = value();
  }
  return out;
}

Macd macd(const Series& close, int fast, int slow, int signal) {
  Macd out;
  const Series fast_ema = ema(close, fast);
  const Series slow_ema = ema(close, slow);
  out.line.assign(close.size(), nan);
  for (std::size_t i = 0; i < close.size(); ++i) out.line[i] = fast_ema[i] - slow_ema[i];
  const std::size_t first = count(std::max(fast, slow)) > 0 ? count(std::max(fast, slow)) - 1 : 0;
  out.signal = smooth(out.line, first, signal, 2.0 / (signal + 1.0));
  out.histogram.assign(close.size(), nan);
  for (std::size_t i = 0; i < close.size(); ++i) out.histogram[i] = out.line[i] - out.signal[i];
  return out;
}

Bollinger bollinger(const Series& close, int period, double width) {
  Bollinger out;
  out.middle = sma(close, period);
  out.upper.assign(close.size(), nan);
  out.lower.assign(close.size(), nan);
  const std::size_t n = count(period);
  if (n == 0) return out;
  // Sum of squared deviations kept by Welford-style updates, which stay exact
  // enough over long series where a plain sum of squares would cancel.
  double mean = 0, m2 = 0;
  for (std::size_t i = 0; i < close.size(); ++i) {
    if (i < n) {
      const double delta = close[i] - mean;
      mean += delta / static_cast<double>(i + 1);
      m2 += delta * (close[i] - mean);
    } else {
      const double incoming = close[i], outgoing = close[i - n];
      const double old_mean = mean;
      mean += (incoming - outgoing) / static_cast<double>(n);
      m2 += (incoming - outgoing) * (incoming - mean + outgoing - old_mean);
    }
    if (i + 1 >= n) {
      const double deviation = std::sqrt(std::max(m2, 0.0) / static_cast<double>(n));
      out.upper[i] = out.middle[i] + width * deviation;
      out.lower[i] = out.middle[i] - width * deviation;
    }
  }
  return out;
}

Series atr(const Series& high, const Series& low, const Series& close, int period) {
  Series range(close.size(), nan);
  for (std::size_t i = 1; i < close.size(); ++i)
    range[i] = std::max({high[i] - low[i], std::abs(high[i] - close[i - 1]), std::abs(low[i] - close[i - 1])});
  return smooth(range, 1, period, 1.0 / period);
}

Series highest_before(const Series& values, int period) {
  return extreme_before(values, period, [](double kept, double incoming) { return kept > incoming; });
}

Series lowest_before(const Series& values, int period) {
  return extreme_before(values, period, [](double kept, double incoming) { return kept < incoming; });
}

}  // namespace vantrel::indicators
