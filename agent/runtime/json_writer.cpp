// The reply text: one line of ASCII with ", " and ": " separators, \uXXXX escapes
// for everything outside space..tilde, and doubles in their shortest round-trip form.
#include "agent/runtime/json_text.hpp"
#include "agent/runtime/numbers.hpp"
#include "agent/runtime/utf8.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace runtime {

namespace {

namespace json = boost::json;

// 0: the byte stands as it is; 'u': \u00XX; any other: that letter after a backslash;
// 'x': the lead of a multi-byte character.
constexpr std::array<char, 256> make_escape_table() {
  // Value-initialization sets every entry to 0, so each byte not set below (printable ASCII other
  // than the quote and backslash) is copied unchanged.
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  table['"'] = '"';
  table['\\'] = '\\';
  table[0x7f] = 'u';
  for (int c = 0x80; c < 0x100; ++c) table[c] = 'x';
  return table;
}

constexpr std::array<char, 256> kEscape = make_escape_table();
constexpr char kHex[] = "0123456789abcdef";

void append_unit(std::uint32_t unit, std::string& out) {
  const char text[6] = {'\\', 'u', kHex[(unit >> 12) & 0xf], kHex[(unit >> 8) & 0xf],
                        kHex[(unit >> 4) & 0xf], kHex[unit & 0xf]};
  out.append(text, sizeof text);
}

void write_string(std::string_view s, std::string& out) {
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < s.size()) {
    // Plain bytes are not copied one by one: they are appended as a single run when the next
    // escaped byte or the string's end is reached.
    const char kind = kEscape[static_cast<unsigned char>(s[i])];
    if (kind == 0) {
      ++i;
      continue;
    }
    out.append(s.data() + run, i - run);
    if (kind == 'x') {
      std::uint32_t code = 0;
      const std::size_t length = utf8::decode(s, i, code, true);
      if (length == 0) throw JsonError("text is not valid UTF-8");
      if (code >= 0x10000) {
        code -= 0x10000;
        append_unit(0xd800 + (code >> 10), out);
        append_unit(0xdc00 + (code & 0x3ff), out);
      } else {
        append_unit(code, out);
      }
      i += length;
    } else if (kind == 'u') {
      append_unit(static_cast<unsigned char>(s[i]), out);
      ++i;
    } else {
      const char text[2] = {'\\', kind};
      out.append(text, 2);
      ++i;
    }
    run = i;
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

// NaN and the infinities are written as the bare tokens that read_json reads back as doubles.
void write_double(double x, std::string& out) {
  if (std::isnan(x)) {
    out += "NaN";
  } else if (std::isinf(x)) {
    out += x > 0 ? "Infinity" : "-Infinity";
  } else {
    append_shortest_double(x, out);
  }
}

template <class Integer>
void write_integer(Integer n, std::string& out) {
  // 24 characters hold any int64 or uint64, which need at most 20 (with the minus sign), so
  // to_chars cannot run out of room.
  char text[24];
  const auto written = std::to_chars(text, text + sizeof text, n);
  out.append(text, written.ptr);
}

void write_value(const json::value& value, std::string& out) {
  switch (value.kind()) {
    case json::kind::null:
      out += "null";
      return;
    case json::kind::bool_:
      out += value.get_bool() ? "true" : "false";
      return;
    case json::kind::int64:
      write_integer(value.get_int64(), out);
      return;
    case json::kind::uint64:
      write_integer(value.get_uint64(), out);
      return;
    case json::kind::double_:
      write_double(value.get_double(), out);
      return;
    case json::kind::string:
      write_string(value.get_string(), out);
      return;
    case json::kind::array: {
      out.push_back('[');
      bool first = true;
      for (const json::value& element : value.get_array()) {
        if (!first) out += ", ";
        first = false;
        write_value(element, out);
      }
      out.push_back(']');
      return;
    }
    case json::kind::object: {
      out.push_back('{');
      bool first = true;
      // Members are written in the object's own order, which read_json keeps for duplicates at the
      // first one's position.
      for (const json::key_value_pair& member : value.get_object()) {
        if (!first) out += ", ";
        first = false;
        write_string(member.key(), out);
        out += ": ";
        write_value(member.value(), out);
      }
      out.push_back('}');
      return;
    }
  }
}

// A generous guess of the text's length (every number counted at its longest), so
// that a long reply is written into one buffer instead of being copied at every
// doubling. Long lists are judged by their first elements.
std::size_t size_guess(const json::value& value) {
  constexpr std::size_t kSample = 16;
  switch (value.kind()) {
    case json::kind::null:
    case json::kind::bool_:
      return 5;
    case json::kind::int64:
    case json::kind::uint64:
      return 20;
    case json::kind::double_:
      return 24;
    case json::kind::string:
      return value.get_string().size() + 2;
    case json::kind::array: {
      const json::array& array = value.get_array();
      std::size_t size = 2;
      const std::size_t sampled = std::min(array.size(), kSample);
      for (std::size_t i = 0; i < sampled; ++i) size += size_guess(array[i]) + 2;
      // Only the first 16 elements are measured, and their average is scaled up. For example, 100
      // elements whose first 16 total 400 give 400 / 16 * 100 = 2500. An empty array has sampled
      // equal to its size, so it returns 2 without dividing.
      return sampled == array.size() ? size : size / sampled * array.size();
    }
    case json::kind::object: {
      std::size_t size = 2;
      for (const json::key_value_pair& member : value.get_object()) {
        // The 6 counts the key's two quotes, ": " and the ", " that follows.
        size += member.key().size() + 6 + size_guess(member.value());
      }
      return size;
    }
  }
  return 0;
}

}  // namespace

// This form appends to whatever out already holds and reserves nothing extra.
void write_json(const json::value& value, std::string& out) {
  const std::size_t start = out.size();
  try {
    write_value(value, out);
  } catch (...) {
    out.resize(start);  // nothing half-written is left behind
    throw;
  }
}

// No reserve step is skipped on a throw here: the local string is simply discarded.
std::string write_json(const json::value& value) {
  std::string out;
  out.reserve(size_guess(value));
  write_value(value, out);
  return out;
}

}  // namespace runtime
