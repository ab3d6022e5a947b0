#pragma once
// Payload values turned into broker record fields. The broker's wire separates
// fields with NUL, so a text holding NUL is refused here, before anything is sent.
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

namespace broker {

// A text as it is; a number as its JSON text; null as empty (the field stays unset).
// Anything else throws std::invalid_argument naming `member`.
std::string text_field(const boost::json::value& value, std::string_view member);

// A number as a double; null as `unset`. Anything else throws std::invalid_argument.
double number_field(const boost::json::value& value, std::string_view member, double unset);

// A number as a double; anything else, null included, throws std::invalid_argument.
double required_number(const boost::json::value& value, std::string_view member);

// Throws std::invalid_argument when any text in `value` (member names included)
// holds a NUL character.
void refuse_nul_texts(const boost::json::value& value);

}  // namespace broker
