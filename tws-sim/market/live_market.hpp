#pragma once
// Today's quotes: each instrument's price takes a seeded random walk, one step
// per timer tick, so the same seed replays the same session.
#include <cstdint>
#include <random>
#include <unordered_map>

#include "tws-sim/market/universe.hpp"

namespace sim {

struct Quote {
  double bid = 0.0;
  double ask = 0.0;
  double last = 0.0;
  double close = 0.0;  // the previous session's close
  double high = 0.0;
  double low = 0.0;
  double volume = 0.0;
  double bidSize = 0.0;
  double askSize = 0.0;
  double lastSize = 0.0;

  double changePercent() const { return close > 0 ? (last - close) / close * 100.0 : 0.0; }
};

double min_tick(const Instrument& instrument);

class LiveMarket {
 public:
  LiveMarket(const Universe& universe, std::uint64_t seed);

  const Quote& quote(long long conId) const { return quotes_.at(conId); }
  // One step of every walk.
  void step();
  // Puts an instrument at a price, as tests do to cross an order's trigger.
  void set_last(long long conId, double price);

 private:
  struct Walk {
    std::mt19937_64 rng;
    double tick;
    double volatility;  // standard deviation of one step's log return
    double stepVolume;
  };
  void requote(Quote& q, double tick);

  std::unordered_map<long long, Quote> quotes_;
  std::unordered_map<long long, Walk> walks_;
};

}  // namespace sim
