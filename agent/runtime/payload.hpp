#pragma once
// Reading a request's payload: its members by name and their values as the broker
// records take them. A payload that is not an object fails as soon as a member is
// read; actions that read no member never look at it. Every value the agent cannot
// use fails the same way, with a PayloadError naming the member.
#include <boost/json/value.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace runtime {

// `payload member "quantity": expected a number, got "abc"`; for the payload
// itself (an empty member name) `payload: expected an object, got [1]`.
class PayloadError : public std::runtime_error {
 public:
  PayloadError(std::string_view member, std::string_view expected, const boost::json::value& got);
  // For a member that is not there at all: `…, got no such member`.
  PayloadError(std::string_view member, std::string_view expected);
};

// The member, or nullptr when the payload has none of that name.
const boost::json::value* find_member(const boost::json::value& payload, std::string_view name);
// Direct lookup: fails when the member is absent.
const boost::json::value& member(const boost::json::value& payload, std::string_view name);
// The member, or `fallback` only when it is absent (a present null stays null).
boost::json::value member_or(const boost::json::value& payload, std::string_view name,
                             boost::json::value fallback);

// absent or null
bool is_missing(const boost::json::value& payload, std::string_view name);
// missing, false, zero, or an empty text, list or object
bool is_empty_value(const boost::json::value& value);
bool is_empty(const boost::json::value& payload, std::string_view name);

// The broker's wire separates fields with NUL, so a text holding NUL is refused
// before anything is sent.

// A text as it is; a number, true or false as its JSON text; null as empty (the
// field stays unset). Lists and objects have no written form on the wire: refused.
std::string text_field(const boost::json::value& value, std::string_view member);
// A number as a double; null as `unset`.
double number_field(const boost::json::value& value, std::string_view member, double unset);
// A number as a double; null is refused too.
double required_number(const boost::json::value& value, std::string_view member);

// The member through text_field; empty when it is absent.
std::string optional_text(const boost::json::value& payload, std::string_view name);
// The member through number_field; `unset` when it is absent.
double optional_number(const boost::json::value& payload, std::string_view name, double unset);

// Refuses a payload in which any text, member names included, holds NUL.
void refuse_nul_texts(const boost::json::value& payload);

}  // namespace runtime
