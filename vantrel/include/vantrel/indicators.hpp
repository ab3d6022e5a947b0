#pragma once
// Technical indicators over whole columns, each in one pass. A value that is
// not yet defined (the warm-up at the start) is NaN; conditions on it are false.
#include <vector>

namespace vantrel::indicators {

using Series = std::vector<double>;

// Mean of the last `period` values; first value at index period-1.
Series sma(const Series& values, int period);
// Smoothing 2/(period+1), seeded with the SMA of the first `period` values.
Series ema(const Series& values, int period);
// Wilder's RSI: average gain and loss seeded with plain means of the first
// `period` changes, then smoothed by 1/period; first value at index `period`.
Series rsi(const Series& close, int period);

struct Macd {
  Series line, signal, histogram;
};
// line = EMA(fast) - EMA(slow); signal = EMA(signal) of the line from its first value.
Macd macd(const Series& close, int fast, int slow, int signal);

struct Bollinger {
  Series upper, middle, lower;
};
// middle = SMA(period); bands at `width` population standard deviations.
Bollinger bollinger(const Series& close, int period, double width);

// Wilder's average true range; the true range starts at the second bar.
Series atr(const Series& high, const Series& low, const Series& close, int period);

// Highest high / lowest low of the `period` bars before each bar (the bar itself
// excluded, so a close above it is a breakout).
Series highest_before(const Series& values, int period);
Series lowest_before(const Series& values, int period);

}  // namespace vantrel::indicators
