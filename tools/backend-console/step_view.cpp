/*
 * Prints each console step as a block: a title ruled out with '=' that holds the step number and
 * the request's action, then the request pretty-printed, then the reply with its elapsed seconds.
 * read_reply decides how the reply is shown: pretty-printed when the text parses as JSON,
 * otherwise exactly as received.
 */
#include "step_view.hpp"

#include "pretty_json.hpp"

#include <boost/json/parse.hpp>

#include <cstdio>
#include <string_view>

namespace console {
namespace {

// The title label is the request's "action" member only when the request is an object and that
// member is a string; any other shape, such as an array or a numeric action, gets the fixed label.
std::string action_of(const boost::json::value& request) {
  if (const auto* object = request.if_object()) {
    if (const auto* action = object->if_contains("action")) {
      if (const auto* name = action->if_string()) return std::string(*name);
    }
  }
  return "(raw JSON)";
}

}  // namespace

std::optional<boost::json::value> read_reply(const std::string& text) {
  boost::system::error_code ec;
  // The parse reports failure through the error code rather than by throwing, so malformed text
  // becomes nullopt.
  boost::json::value value = boost::json::parse(text, ec);
  if (ec) return std::nullopt;
  return value;
}

void show_request(std::ostream& out, int step, const boost::json::value& request) {
  std::string title = "=== " + std::to_string(step) + ". " + action_of(request) + " ";
  constexpr std::string_view rule = "==================================================";
  // Pads the title with '=' up to the rule's 50 characters. For example, "=== 3. get_positions "
  // has 22 characters, so 28 are added. A title of 50 characters or more is left as it is.
  if (title.size() < rule.size()) title += rule.substr(title.size());
  out << '\n' << title << "\nrequest:\n" << pretty_json(request) << '\n' << std::flush;
}

void show_reply(std::ostream& out, const std::string& text, std::chrono::duration<double> took) {
  char seconds[32];
  // Two decimals: a duration of 1.234 s prints as 1.23.
  std::snprintf(seconds, sizeof seconds, "%.2f", took.count());
  out << "reply (after " << seconds << " s):\n";
  if (auto reply = read_reply(text)) {
    out << pretty_json(*reply) << '\n';
  } else {
    out << text << '\n';  // not JSON: shown exactly as it came
  }
  out << std::flush;
}

}  // namespace console
