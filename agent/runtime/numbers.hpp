#pragma once
#include <boost/json/value.hpp>

#include <string>

namespace runtime {

// Two-place rounding of the exact binary value, ties to the even hundredth
// (0.125 -> 0.12, 0.375 -> 0.38, 2.675 -> 2.67); NaN and infinities unchanged.
double round2(double x);
// For JSON numbers: an integer stays the same integer, a double goes through round2.
// Throws std::invalid_argument for anything that is not a number.
boost::json::value round2(const boost::json::value& x);

// null for an absent or NaN value, round2 otherwise.
boost::json::value safe_value(double x);

// The shortest text that reads back as the same finite double, in the form the
// backend expects: "2.5", "500.0", "0.0001", "1e-05", "1e+16", "1.5e+16", "-0.0".
std::string shortest_double_text(double finite);
// Appends the same text to out; returns false (appending nothing) for NaN and infinities.
bool append_shortest_double(double finite, std::string& out);

}  // namespace runtime
