#pragma once
// JSON for people: two-space indentation, texts in readable UTF-8, and numbers in
// the form the agent sends them (150.0 stays 150.0, so integers and doubles can be
// told apart on the screen).
#include <boost/json/value.hpp>

#include <string>

namespace console {

std::string pretty_json(const boost::json::value& value);

}  // namespace console
