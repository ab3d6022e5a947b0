#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/price_math.hpp"

#include <algorithm>
#include <cmath>

namespace sim {

double min_tick(const Instrument& instrument) { return instrument.secType == "FUT" ? 0.25 : 0.01; }


LiveMarket::LiveMarket(const Universe& universe, std::uint64_t seed) {
  for (const auto& i : universe.instruments()) {
    Walk w{std::mt19937_64(seed ^ (static_cast<std::uint64_t>(i.conId) * 0x9E3779B97F4A7C15ull)), min_tick(i),
           i.secType == "OPT" ? 0.004 : 0.0009, std::max(1.0, std::round(i.avgVolume / 23400.0 / 4.0))};
    // The session is already under way: each instrument starts a few per cent
    // away from its close, so gainers and losers differ from the first scan.
    std::uniform_real_distribution<double> opening(-0.045, 0.045);
    std::uniform_real_distribution<double> traded(0.2, 0.6);
    Quote q;
    q.close = i.basePrice;
    q.last = std::max(w.tick, round_to(i.basePrice * (1.0 + opening(w.rng)), w.tick));
    q.high = std::max(q.last, q.close);
    q.low = std::min(q.last, q.close);
    q.volume = std::round(i.avgVolume * traded(w.rng));
    requote(q, w.tick);
    quotes_.emplace(i.conId, q);
    walks_.emplace(i.conId, std::move(w));
  }
}

void LiveMarket::requote(Quote& q, double tick) {
  q.bid = round_to(q.last - tick, tick);
  q.ask = round_to(q.last + tick, tick);
  q.high = std::max(q.high, q.last);
  q.low = std::min(q.low, q.last);
}

void LiveMarket::step() {
  for (auto& [conId, w] : walks_) {
    auto& q = quotes_.at(conId);
    std::normal_distribution<double> move(0.0, w.volatility);
    std::uniform_int_distribution<int> size(1, 9);
    q.last = std::max(w.tick, round_to(q.last * std::exp(move(w.rng)), w.tick));
    q.lastSize = size(w.rng) * 100.0;
    q.bidSize = size(w.rng) * 100.0;
    q.askSize = size(w.rng) * 100.0;
    q.volume += w.stepVolume;
    requote(q, w.tick);
  }
}

void LiveMarket::set_last(long long conId, double price) {
  auto& q = quotes_.at(conId);
  q.last = price;
  requote(q, walks_.at(conId).tick);
}

}  // namespace sim
