/*
 * Turns one console line into a JSON request. parse_line trims blanks, ignores empty lines and
 * lines starting with '#', and parses a line starting with '{' or '[' as JSON. Any other line goes
 * to LineReader, which reads "action name=value ..." into {"action": ..., "payload": {...}}. A
 * value may be quoted or bracketed JSON, true, false, null, a strict JSON number, a $last
 * reference into the previous reply, or else bare text. Every malformed line raises ParseError.
 */
#include "short_form.hpp"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include <cctype>
#include <charconv>
#include <string>

namespace console {
namespace {

namespace json = boost::json;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Strict JSON number grammar, so that 07, 1. or +5 stay texts instead of being
// read as numbers the person did not mean.
bool is_json_number(std::string_view s) {
  // "-0.5e+3" passes. "07" stops after the leading 0 at index 1, and "1." fails for lack of a
  // digit after the dot.
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size()) return false;
  if (s[i] == '0') {
    ++i;
  } else if (is_digit(s[i])) {
    while (i < s.size() && is_digit(s[i])) ++i;
  } else {
    return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || !is_digit(s[i])) return false;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !is_digit(s[i])) return false;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  return i == s.size();
}

json::value parse_json_text(std::string_view text, std::string_view what) {
  boost::system::error_code ec;
  json::value value = json::parse(text, ec);
  if (ec) throw ParseError(std::string(what) + " is not valid JSON: " + std::string(text));
  return value;
}

class LineReader {
 public:
  LineReader(std::string_view line, const json::value* last_reply)
      : line_(line), last_reply_(last_reply) {}

  // The first blank-delimited word is the action, and one containing '=' is rejected. A repeated
  // member name is an error rather than a silent overwrite.
  json::value request() {
    skip_blanks();
    const std::string_view action = bare_word();
    if (action.find('=') != std::string_view::npos) {
      throw ParseError("a request starts with the action name, as in: get_positions");
    }
    json::object payload;
    for (skip_blanks(); pos_ < line_.size(); skip_blanks()) {
      const std::string name = member_name();
      if (payload.contains(name)) throw ParseError("\"" + name + "\" is given twice");
      payload[name] = value_of(name);
    }
    json::object request;
    request["action"] = json::string(action);
    request["payload"] = std::move(payload);
    return request;
  }

 private:
  void skip_blanks() {
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
  }

  std::string_view bare_word() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !is_blank(line_[pos_])) ++pos_;
    return line_.substr(start, pos_ - start);
  }

  std::string member_name() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != '=' && !is_blank(line_[pos_])) ++pos_;
    const std::string_view name = line_.substr(start, pos_ - start);
    if (pos_ >= line_.size() || line_[pos_] != '=') {
      throw ParseError("expected name=value, found \"" + std::string(name) + "\"");
    }
    if (name.empty()) throw ParseError("a value without a name before its '='");
    for (char c : name) {
      if (!is_name_char(c)) {
        throw ParseError("\"" + std::string(name) +
                         "\" is not a member name (letters, digits and _ only)");
      }
    }
    ++pos_;  // the '='
    return std::string(name);
  }

  json::value value_of(const std::string& name) {
    // "name=" followed by a blank or by the end of the line gives an empty string.
    if (pos_ >= line_.size() || is_blank(line_[pos_])) return json::string();
    const char first = line_[pos_];
    if (first == '"' || first == '[' || first == '{') {
      const std::size_t start = pos_;
      if (first == '"') {
        skip_quoted(name);
      } else {
        skip_bracketed(name);
      }
      // The value must end at a blank or at the line's end, so x=[1]y is an error. The raw extent
      // is then parsed as JSON.
      if (pos_ < line_.size() && !is_blank(line_[pos_])) {
        throw ParseError("unexpected text after the value of " + name);
      }
      return parse_json_text(line_.substr(start, pos_ - start), "the value of " + name);
    }
    const std::string_view word = bare_word();
    // word is never empty here, since the first character was checked not to be a blank.
    if (word.front() == '$') return resolve_reference(word, last_reply_);
    if (word == "true") return true;
    if (word == "false") return false;
    if (word == "null") return nullptr;
    if (is_json_number(word)) return parse_json_text(word, "the value of " + name);
    return json::string(word);
  }

  // Leaves pos_ just after the closing quote.
  void skip_quoted(const std::string& name) {
    for (++pos_; pos_ < line_.size(); ++pos_) {
      // A backslash skips the next character, so \" does not close the text.
      if (line_[pos_] == '\\') {
        ++pos_;
      } else if (line_[pos_] == '"') {
        ++pos_;
        return;
      }
    }
    throw ParseError("the text given for " + name + " has no closing quote");
  }

  // Leaves pos_ just after the bracket that closes the first one; brackets inside
  // quoted texts do not count.
  void skip_bracketed(const std::string& name) {
    // Both kinds of bracket count toward one depth without being matched, so "[1}" closes here and
    // is then rejected by the JSON parse.
    int depth = 0;
    while (pos_ < line_.size()) {
      const char c = line_[pos_];
      if (c == '"') {
        skip_quoted(name);
        continue;
      }
      ++pos_;
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        if (--depth == 0) return;
      }
    }
    throw ParseError("the list or object given for " + name + " is not closed");
  }

  std::string_view line_;
  const json::value* last_reply_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<json::value> parse_line(std::string_view line, const json::value* last_reply) {
  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  std::size_t end = line.size();
  while (end > start && is_blank(line[end - 1])) --end;
  const std::string_view text = line.substr(start, end - start);
  if (text.empty() || text.front() == '#') return std::nullopt;
  if (text.front() == '{' || text.front() == '[') return parse_json_text(text, "the request");
  return LineReader(text, last_reply).request();
}

// "$last" alone gives the whole reply, and "$last.data.0" walks object members and array indexes.
// "$lastx" is rejected, because the root must be followed by a dot or by the end.
json::value resolve_reference(std::string_view reference, const json::value* last_reply) {
  constexpr std::string_view root = "$last";
  if (reference.substr(0, root.size()) != root ||
      (reference.size() > root.size() && reference[root.size()] != '.')) {
    throw ParseError("unknown reference " + std::string(reference) +
                     " (references start with $last)");
  }
  if (last_reply == nullptr) {
    throw ParseError(std::string(reference) + ": there is no previous reply yet");
  }
  const json::value* at = last_reply;
  std::string_view rest = reference.substr(root.size());
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the '.'
    const std::size_t dot = rest.find('.');
    const std::string_view step = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    const json::value* next = nullptr;
    if (const json::object* object = at->if_object()) {
      next = object->if_contains(step);
    } else if (const json::array* list = at->if_array()) {
      std::size_t index = 0;
      const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), index);
      // An index must be digits filling the whole step; "1a" finds nothing and ends in the error
      // below.
      if (!step.empty() && ec == std::errc() && end == step.data() + step.size()) {
        next = list->if_contains(index);
      }
    }
    // An empty step, as in "$last." or "$last..x", is an error even where an object has an
    // empty-named member.
    if (next == nullptr || step.empty()) {
      throw ParseError(std::string(reference) + ": the previous reply has no \"" +
                       std::string(step) + "\" there");
    }
    at = next;
  }
  return *at;
}

}  // namespace console
