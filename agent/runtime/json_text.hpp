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
boost::json::value read_json(std::string_view bytes, bool binary = false);

// One line of ASCII: ", " and ": " separators, \uXXXX escapes, shortest doubles.
// Throws JsonError for a value that JSON cannot express.
std::string write_json(const boost::json::value& value);
void write_json(const boost::json::value& value, std::string& out);

}  // namespace runtime
