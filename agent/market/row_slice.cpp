/*
 * Turns a request's num_results count into how many leading rows of a result to keep, never more
 * than are available.
 */
#include "agent/market/row_slice.hpp"

#include <algorithm>
#include <cstdint>

#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

std::size_t rows_taken(const boost::json::value& count, std::size_t available) {
  if (count.is_null()) return available;
  if (const auto* wide = count.if_uint64()) return static_cast<std::size_t>(std::min<std::uint64_t>(*wide, available));
  if (const auto* n = count.if_int64()) {
    if (*n >= 0) return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(*n), available));
    // -n counts back from the end; dropping more rows than there are leaves none.
    const std::uint64_t dropped = static_cast<std::uint64_t>(-(*n + 1)) + 1;
    // dropped is computed as -(n + 1) + 1, so even the most negative int64 does not overflow on
    // negation. With n = -3 and 10 rows, dropped is 3 and 7 rows are kept.
    return dropped >= available ? 0 : available - static_cast<std::size_t>(dropped);
  }
  throw runtime::PayloadError("num_results must be an integer or null, got " + runtime::render(count));
}

}  // namespace market
