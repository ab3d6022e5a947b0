#include "twsclient/broker/records.hpp"

namespace broker {

namespace {
bool known_price(double v) { return !std::isnan(v) && v > 0.0 && v != UNSET_DOUBLE; }
}  // namespace

// The price a trader would call "the market": the last trade while it lies within
// the current bid/ask (a stale print outside the spread is ignored), else the
// midpoint of bid and ask, else the last trade alone, else the previous close.
double LiveQuote::currentPrice() const {
  const bool two_sided = known_price(bid) && known_price(ask) && bid <= ask;
  if (two_sided) {
    if (known_price(last) && last >= bid && last <= ask) return last;
    return (bid + ask) / 2.0;
  }
  if (known_price(last)) return last;
  if (known_price(close)) return close;
  return NaN;
}

}  // namespace broker
