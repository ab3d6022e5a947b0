#pragma once
// The agent's log: plain UTF-8 lines on standard output, flushed one by one so a
// supervisor reading a pipe sees each at once.
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

namespace runtime {

void say(std::string_view line);
// A line that is useful to a person but is not one of the agent's log lines (TWS's
// notices, why the TWS link went down): on standard error, so that standard output
// carries the log alone while a terminal or a supervisor still shows both.
void note(std::string_view line);
// How a JSON value stands inside a console line: a text as its characters,
// anything else as its JSON form.
std::string render(const boost::json::value& value);

}  // namespace runtime
