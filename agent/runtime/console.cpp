/*
 * Routes log lines to standard output and person-facing notices to standard error, each written
 * and flushed by write_line.
 */
#include "agent/runtime/console.hpp"

#include "agent/runtime/console_stream.hpp"
#include "agent/runtime/json_text.hpp"

namespace runtime {

void say(std::string_view line) { write_line(stdout, line); }

void note(std::string_view line) { write_line(stderr, line); }

std::string render(const boost::json::value& value) {
  // A JSON string shows bare, without quotes or escapes.
  if (const auto* text = value.if_string()) return std::string(*text);
  return write_json(value);
}

}  // namespace runtime
