/*
 * Renders a Boost.JSON value as indented text by recursion in put_value, which writes scalars
 * inline and puts each array element or object member on its own line, two spaces deeper per
 * level. Strings and keys go through put_text. Doubles go through put_double, which writes NaN and
 * infinities as bare words and other doubles with the agent's shortest-digits routine.
 */
#include "pretty_json.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "agent/runtime/numbers.hpp"

namespace console {
namespace {

namespace json = boost::json;

void put_text(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;  // UTF-8 sequences pass whole, so accents and pictographs stay readable
        }
    }
  }
  out += '"';
}

void put_double(double d, std::string& out) {
  // NaN and infinities have no JSON form; they are written as these words so the screen still
  // shows them.
  if (std::isnan(d)) {
    out += "NaN";
    return;
  }
  if (std::isinf(d)) {
    out += d < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // The same digits as the agent sends.
  runtime::append_shortest_double(d, out);
}

void put_indent(int depth, std::string& out) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

void put_value(const json::value& value, int depth, std::string& out) {
  switch (value.kind()) {
    case json::kind::null: out += "null"; break;
    case json::kind::bool_: out += value.get_bool() ? "true" : "false"; break;
    case json::kind::int64: out += std::to_string(value.get_int64()); break;
    case json::kind::uint64: out += std::to_string(value.get_uint64()); break;
    case json::kind::double_: put_double(value.get_double(), out); break;
    case json::kind::string: put_text(value.get_string(), out); break;
    case json::kind::array: {
      const json::array& list = value.get_array();
      // Empty containers stay on one line as "[]" or "{}" instead of an opening and a closing
      // line.
      if (list.empty()) {
        out += "[]";
        break;
      }
      out += "[\n";
      for (std::size_t i = 0; i < list.size(); ++i) {
        put_indent(depth + 1, out);
        put_value(list[i], depth + 1, out);
        out += i + 1 < list.size() ? ",\n" : "\n";
      }
      put_indent(depth, out);
      out += ']';
      break;
    }
    case json::kind::object: {
      const json::object& object = value.get_object();
      if (object.empty()) {
        out += "{}";
        break;
      }
      out += "{\n";
      std::size_t left = object.size();
      for (const auto& member : object) {
        put_indent(depth + 1, out);
        put_text(member.key(), out);
        out += ": ";
        put_value(member.value(), depth + 1, out);
        // A countdown marks the last member, since object iteration gives no index; members keep
        // the object's order.
        out += --left > 0 ? ",\n" : "\n";
      }
      put_indent(depth, out);
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string pretty_json(const json::value& value) {
  std::string out;
  put_value(value, 0, out);
  return out;
}

}  // namespace console
