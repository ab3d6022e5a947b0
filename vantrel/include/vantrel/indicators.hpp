#pragma once
// Technical indicators, each a small state that takes one bar at a time in O(1)
// (the breakout levels in amortised O(1)), so a whole run is one pass over the
// bars and nothing ever sees a later bar. A value that is not yet defined (the
// warm-up at the start) is NaN; conditions on it are false.
//
// The whole-column functions at the end run the same states over a column.
#include <cstddef>
#include <deque>
#include <limits>
#include <vector>

namespace vantrel::indicators {

inline constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// Mean of the last `period` values; first value at the period-th value.
class Sma {
 public:
  explicit Sma(int period);
  double next(double x);

 private:
  std::vector<double> window_;
  std::size_t seen_ = 0, next_slot_ = 0;
  double sum_ = 0;
};

// Exponential smoothing by `alpha`, seeded with the mean of the first `period`
// values. alpha = 2/(period+1) is the EMA; 1/period is Wilder's smoothing.
class Smoothing {
 public:
  Smoothing(int period, double alpha);
  double next(double x);

 private:
  std::size_t period_;
  double alpha_;
  std::size_t seen_ = 0;
  double level_ = 0;
};

class Ema : public Smoothing {
 public:
  explicit Ema(int period) : Smoothing(period, 2.0 / (period + 1.0)) {}
};

// Wilder's RSI: average gain and loss seeded with plain means of the first
// `period` changes, then smoothed by 1/period; first value at the (period+1)-th close.
class Rsi {
 public:
  explicit Rsi(int period);
  double next(double close);

 private:
  Smoothing gain_, loss_;
  double previous_ = undefined;
};

struct MacdValue {
  double line = undefined, signal = undefined, histogram = undefined;
};
// line = EMA(fast) - EMA(slow); signal = EMA(signal) of the line from its first value.
class Macd {
 public:
  Macd(int fast, int slow, int signal);
  MacdValue next(double close);

 private:
  Ema fast_, slow_, signal_;
};

struct Bands {
  double upper = undefined, middle = undefined, lower = undefined;
};
// middle = SMA(period); bands at `width` population standard deviations.
class Bollinger {
 public:
  Bollinger(int period, double width);
  Bands next(double close);

 private:
  std::vector<double> window_;
  std::size_t seen_ = 0, next_slot_ = 0;
  double width_;
  double mean_ = 0, m2_ = 0;  // mean and sum of squared deviations of the window
};

// Wilder's average true range; the true range starts at the second bar.
class Atr {
 public:
  explicit Atr(int period);
  double next(double high, double low, double close);

 private:
  Smoothing smoothing_;
  double previous_close_ = undefined;
};

// Highest (or lowest) of the `period` values before the current one: the
// current bar is excluded, so a close above it is a breakout.
class ExtremeBefore {
 public:
  ExtremeBefore(int period, bool highest);
  double next(double x);

 private:
  std::size_t period_;
  bool highest_;
  std::size_t seen_ = 0;
  std::deque<std::pair<std::size_t, double>> window_;  // candidates, best first
};

using Series = std::vector<double>;

Series sma(const Series& values, int period);
Series ema(const Series& values, int period);
Series rsi(const Series& close, int period);
struct MacdSeries {
  Series line, signal, histogram;
};
MacdSeries macd(const Series& close, int fast, int slow, int signal);
struct BollingerSeries {
  Series upper, middle, lower;
};
BollingerSeries bollinger(const Series& close, int period, double width);
Series atr(const Series& high, const Series& low, const Series& close, int period);
Series highest_before(const Series& values, int period);
Series lowest_before(const Series& values, int period);

}  // namespace vantrel::indicators
