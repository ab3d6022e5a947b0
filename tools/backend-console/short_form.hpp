#pragma once
// What a person types at the backend console, turned into the request that goes to
// the agent. Two forms are accepted on one line:
//   raw JSON:    {"action": "get_positions"}
//   short form:  place_order symbol=AAPL action=BUY quantity=10 order_type=LMT price=150
// In the short form a value is a JSON number, true, false or null when it reads as
// one, a quoted JSON text ("1 Y"), a JSON list or object ([...] or {...}), a
// reference into the previous reply ($last.data.0.order_id), and otherwise the bare
// word as a text.
#include <boost/json/value.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace console {

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The request for one line, or nothing for a blank line or a # comment.
// `last_reply` is the agent's previous reply, or nullptr before the first one.
// Throws ParseError with a message meant for the person who typed the line.
std::optional<boost::json::value> parse_line(std::string_view line,
                                             const boost::json::value* last_reply);

// `$last`, `$last.data`, `$last.data.0.order_id`: members by name, list elements by
// index. Throws ParseError when a step is missing.
boost::json::value resolve_reference(std::string_view reference,
                                     const boost::json::value* last_reply);

}  // namespace console
