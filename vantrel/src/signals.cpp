#include "vantrel/signals.hpp"

#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "vantrel/indicators.hpp"

namespace vantrel {

namespace {

using indicators::Series;

// Each distinct operand's series, computed once per run.
class SeriesCache {
 public:
  explicit SeriesCache(const BarTable& bars) : bars_(bars) {}

  const Series& get(const Operand& o) {
    const auto key = std::make_tuple(o.indicator, o.period, o.fast, o.slow, o.signal, o.width, o.output);
    auto found = cache_.find(key);
    if (found == cache_.end()) found = cache_.emplace(key, compute(o)).first;
    return found->second;
  }

 private:
  using Key = std::tuple<std::string, int, int, int, int, double, std::string>;
  const BarTable& bars_;
  std::map<Key, Series> cache_;

  Series compute(const Operand& o) const {
    const std::string& k = o.indicator;
    if (k == "close") return bars_.close;
    if (k == "open") return bars_.open;
    if (k == "high") return bars_.high;
    if (k == "low") return bars_.low;
    if (k == "value") return Series(bars_.size(), o.value);
    if (k == "sma") return indicators::sma(bars_.close, o.period);
    if (k == "ema") return indicators::ema(bars_.close, o.period);
    if (k == "rsi") return indicators::rsi(bars_.close, o.period);
    if (k == "atr") return indicators::atr(bars_.high, bars_.low, bars_.close, o.period);
    if (k == "highest_high") return indicators::highest_before(bars_.high, o.period);
    if (k == "lowest_low") return indicators::lowest_before(bars_.low, o.period);
    if (k == "macd") {
      auto m = indicators::macd(bars_.close, o.fast, o.slow, o.signal);
      return o.output == "signal" ? m.signal : o.output == "histogram" ? m.histogram : m.line;
    }
    if (k == "bollinger") {
      auto b = indicators::bollinger(bars_.close, o.period, o.width);
      return o.output == "upper" ? b.upper : o.output == "lower" ? b.lower : b.middle;
    }
    throw std::invalid_argument("no indicator named " + k);
  }
};

bool holds(const std::string& op, const Series& left, const Series& right, std::size_t i) {
  const double l = left[i], r = right[i];
  if (std::isnan(l) || std::isnan(r)) return false;
  if (op == "above") return l > r;
  if (op == "below") return l < r;
  if (i == 0 || std::isnan(left[i - 1]) || std::isnan(right[i - 1])) return false;
  // A cross: on or beyond the line at the previous close, strictly past it now.
  if (op == "crosses_above") return left[i - 1] <= right[i - 1] && l > r;
  return left[i - 1] >= right[i - 1] && l < r;
}

}  // namespace

std::vector<bool> rule_signals(const Rule& rule, const BarTable& bars) {
  std::vector<bool> out(bars.size(), false);
  SeriesCache cache(bars);
  for (const auto& all : rule) {
    std::vector<bool> alternative(bars.size(), true);
    for (const auto& c : all) {
      const Series& left = cache.get(c.left);
      const Series& right = cache.get(c.right);
      for (std::size_t i = 0; i < bars.size(); ++i)
        if (alternative[i] && !holds(c.op, left, right, i)) alternative[i] = false;
    }
    for (std::size_t i = 0; i < bars.size(); ++i) out[i] = out[i] || alternative[i];
  }
  return out;
}

}  // namespace vantrel
