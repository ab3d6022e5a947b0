#pragma once
// Entry and exit signals of a strategy at each bar's close, from indicators
// computed once over the whole table.
#include <vector>

#include "vantrel/bar_table.hpp"
#include "vantrel/schemas.hpp"

namespace vantrel {

// signals[i] is true when `rule` holds at the close of bar i (it reads bars 0..i only).
std::vector<bool> rule_signals(const Rule& rule, const BarTable& bars);

}  // namespace vantrel
