#include "agent/market/price_change.hpp"

#include "agent/runtime/numbers.hpp"

namespace market {

boost::json::value change_percent(double last, double close) {
  // A NaN close fails the comparison; a NaN last passes it and ends up null below.
  if (!(close > 0.0) || last == 0.0) return nullptr;
  return runtime::safe_value(runtime::round2((last - close) / close * 100.0));
}

}  // namespace market
