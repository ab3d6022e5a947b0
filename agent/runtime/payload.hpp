#pragma once
// Reading members of a request's payload. A payload that is not an object fails
// as soon as a member is read; actions that read no member never look at it.
#include <boost/json/value.hpp>

#include <stdexcept>
#include <string_view>

namespace runtime {

struct PayloadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The member, or nullptr when the payload has none of that name.
const boost::json::value* find_member(const boost::json::value& payload, std::string_view name);

bool is_absent(const boost::json::value& payload, std::string_view name);
// absent or null
bool is_missing(const boost::json::value& payload, std::string_view name);
// missing, false, zero, or an empty text, list or object
bool is_empty_value(const boost::json::value& value);
bool is_empty(const boost::json::value& payload, std::string_view name);

// The member, or `fallback` only when it is absent (a present null stays null).
boost::json::value member_or(const boost::json::value& payload, std::string_view name,
                             boost::json::value fallback);
// Direct lookup: fails when the member is absent.
const boost::json::value& member(const boost::json::value& payload, std::string_view name);

}  // namespace runtime
