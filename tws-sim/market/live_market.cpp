/*
 * Keeps one Quote per instrument and moves it along BarHistory's seeded price path. The
 * constructor seeds each quote from the session so far at the start time, step advances the clock
 * one tick and reads the path at the new time, and set_last overrides a price directly. Each
 * instrument's Walk supplies random trade and book sizes and a fixed volume added per step, and
 * requote then derives bid and ask and widens high and low.
 */
#include "tws-sim/market/live_market.hpp"

#include <algorithm>
#include <cmath>

#include "tws-sim/market/price_math.hpp"

namespace sim {

LiveMarket::LiveMarket(const Universe& universe, std::uint64_t seed, std::chrono::sys_seconds start,
                       std::chrono::milliseconds tick)
    : history_(seed), start_(start), tick_(tick) {
  const double tickSeconds = std::chrono::duration<double>(tick).count();
  for (const auto& i : universe.instruments()) {
    // The generator mixes the seed with the conId, so sizes don't depend on map order. For
    // example, an avgVolume of 55e6 with a 0.25 s tick gives 55e6 / 23400 * 0.25 ≈ 587.6, so the
    // step volume is 588; it is never below 1.
    Walk w{&i, std::mt19937_64(seed ^ (static_cast<std::uint64_t>(i.conId) * 0x9E3779B97F4A7C15ull)),
           std::max(1.0, std::round(i.avgVolume / 23400.0 * tickSeconds))};
    const SessionSoFar s = history_.session(i, start);
    std::uniform_int_distribution<int> size(1, 9);
    Quote q;
    q.close = s.previousClose;
    q.open = s.open;
    q.last = s.last;
    q.high = s.high;
    q.low = s.low;
    q.volume = s.volume;
    q.lastSize = size(w.rng) * 100.0;
    q.bidSize = size(w.rng) * 100.0;
    q.askSize = size(w.rng) * 100.0;
    requote(q, min_tick(i));
    quotes_.emplace(i.conId, q);
    walks_.emplace(i.conId, std::move(w));
  }
}

std::chrono::sys_seconds LiveMarket::now() const {
  return start_ + std::chrono::floor<std::chrono::seconds>(elapsed_);
}

void LiveMarket::requote(Quote& q, double tick) {
  q.bid = round_to(q.last - tick, tick);
  q.ask = round_to(q.last + tick, tick);
  q.high = std::max(q.high, q.last);
  q.low = std::min(q.low, q.last);
}

void LiveMarket::step() {
  elapsed_ += tick_;
  const double t = std::chrono::duration<double>(start_.time_since_epoch() + elapsed_).count();
  for (auto& [conId, w] : walks_) {
    auto& q = quotes_.at(conId);
    const double tick = min_tick(*w.instrument);
    std::uniform_int_distribution<int> size(1, 9);
    // Clamped to one tick so the last price never reaches zero or goes negative.
    q.last = std::max(tick, round_to(history_.price_at(*w.instrument, t), tick));
    q.lastSize = size(w.rng) * 100.0;
    q.bidSize = size(w.rng) * 100.0;
    q.askSize = size(w.rng) * 100.0;
    q.volume += w.stepVolume;
    requote(q, tick);
  }
}

void LiveMarket::set_last(long long conId, double price) {
  auto& q = quotes_.at(conId);
  q.last = price;
  requote(q, min_tick(*walks_.at(conId).instrument));
}

}  // namespace sim
