#pragma once
// Today's quotes. They continue the bar history: the previous close is the last
// session's daily close, and open, high, low and last follow the same seeded
// price path, one step of the market's clock per timer tick, so the same seed
// and start replay the same session.
#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_map>

#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {

struct Quote {
  double bid = 0.0;
  double ask = 0.0;
  double last = 0.0;
  double open = 0.0;   // this session's
  double close = 0.0;  // the previous session's close
  double high = 0.0;
  double low = 0.0;
  double volume = 0.0;
  double bidSize = 0.0;
  double askSize = 0.0;
  double lastSize = 0.0;

  double changePercent() const { return close > 0 ? (last - close) / close * 100.0 : 0.0; }
};

class LiveMarket {
 public:
  LiveMarket(const Universe& universe, std::uint64_t seed, std::chrono::sys_seconds start,
             std::chrono::milliseconds tick = std::chrono::milliseconds(250));

  const Quote& quote(long long conId) const { return quotes_.at(conId); }
  // The market's clock: the start plus one tick per step.
  std::chrono::sys_seconds now() const;
  // One tick of the clock: every price moves to the path's value at the new time.
  void step();
  // Puts an instrument at a price, as tests do to cross an order's trigger.
  void set_last(long long conId, double price);

 private:
  struct Walk {
    const Instrument* instrument;
    std::mt19937_64 rng;  // trade and book sizes
    double stepVolume;
  };
  void requote(Quote& q, double tick);

  BarHistory history_;
  std::chrono::sys_seconds start_;
  std::chrono::milliseconds tick_;
  std::chrono::milliseconds elapsed_{0};
  std::unordered_map<long long, Quote> quotes_;
  std::unordered_map<long long, Walk> walks_;
};

}  // namespace sim
