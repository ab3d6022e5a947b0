#include "agent/runtime/console.hpp"

#include <cstdio>

#include "agent/runtime/json_text.hpp"

namespace runtime {

void say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void note(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

std::string render(const boost::json::value& value) {
  if (const auto* text = value.if_string()) return std::string(*text);
  return write_json(value);
}

}  // namespace runtime
