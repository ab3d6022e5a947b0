#pragma once
#include <boost/json/value.hpp>

namespace runtime {

// Two-place rounding of the exact binary value, ties to the even hundredth
// (0.125 -> 0.12, 0.375 -> 0.38, 2.675 -> 2.67); NaN and infinities unchanged.
double round2(double x);
// For JSON numbers: an integer stays the same integer, a double goes through round2.
// Throws std::invalid_argument for anything that is not a number.
boost::json::value round2(const boost::json::value& x);

// null for an absent or NaN value, round2 otherwise.
boost::json::value safe_value(double x);

}  // namespace runtime
