#pragma once
// The backend link's JSON: a reader that accepts what the backend may send
// (NaN/Infinity tokens, UTF-16/32 binary frames) and a writer whose output is
// byte for byte the form the backend expects.
#include <boost/json/value.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace runtime {

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text messages are UTF-8; binary messages may be UTF-8, UTF-16 or UTF-32 (BOM or
// zero-byte pattern decides). Throws JsonError for anything that is not one JSON value.
//  - NaN, Infinity and -Infinity are read as doubles.
//  - A number without fraction or exponent is an int64, or a uint64 when only that
//    holds it; beyond 64 bits it becomes the nearest double.
//  - Of duplicate member names the last value counts, at the first one's position.
//  - A surrogate escape without its partner (\ud800) is kept as a lone code unit in
//    its three-byte form (ED A0 80), which write_json turns back into \ud800; binary
//    messages may carry such units directly. Text messages must be strict UTF-8.
//  - Nesting deeper than 1000 arrays or objects is refused.
boost::json::value read_json(std::string_view bytes, bool binary = false);

// One line of ASCII: ", " and ": " separators, \uXXXX escapes, shortest doubles,
// bare NaN/Infinity/-Infinity. Throws JsonError for a string that is not UTF-8
// (lone surrogate units in three-byte form excepted); the two-argument form then
// leaves `out` as it was.
std::string write_json(const boost::json::value& value);
void write_json(const boost::json::value& value, std::string& out);

}  // namespace runtime
