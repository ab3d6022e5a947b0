#pragma once
// Small numeric helpers shared by the simulated market's price and report makers.
#include <cmath>
#include <cstdint>

namespace sim {

// Divides by a whole number so that the result is the double nearest the
// tick multiple (189.14, not 189.14000000000001).
inline double round_to(double value, double tick) {
  const double perUnit = std::round(1.0 / tick);
  return std::round(value * perUnit) / perUnit;
}

// splitmix64's finalizer: turns a seed and an index into well-spread bits, so that
// every derived value depends only on the seed, never on the order of requests.
inline std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace sim
