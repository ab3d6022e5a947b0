// The request reader. Boost.JSON cannot read NaN or Infinity, so the grammar is ours:
// standard JSON plus the bare tokens NaN, Infinity and -Infinity, integers kept apart
// from doubles by their written form, and the last of duplicate member names winning
// in the position of the first, as the backend's own JSON library does.
#include "agent/runtime/json_text.hpp"
#include "agent/runtime/utf8.hpp"

#include <boost/json.hpp>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace runtime {

namespace {

namespace json = boost::json;

// Deeper nesting is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 1000;

std::string at(const char* what, std::size_t position) {
  return std::string(what) + " (char " + std::to_string(position) + ")";
}

void append_utf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    // Lone surrogates land here too, in the three-byte form that the writer reads back.
    out.push_back(static_cast<char>(0xe0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

class Parser {
 public:
  Parser(std::string_view text, bool surrogates) : text_(text), surrogates_(surrogates) {}

  json::value parse_document() {
    skip_space();
    json::value value = parse_value(0);
    skip_space();
    if (pos_ != text_.size()) fail("Extra data");
    return value;
  }

 private:
  [[noreturn]] void fail(const char* what) const { throw JsonError(at(what, pos_)); }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  void skip_space() {
    while (!at_end()) {
      const char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  bool take_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  json::value parse_value(int depth) {
    if (at_end()) fail("Expecting value");
    switch (peek()) {
      case '{':
        return parse_object(depth + 1);
      case '[':
        return parse_array(depth + 1);
      case '"':
        scratch_.clear();
        parse_string(scratch_);
        return json::value(json::string_view(scratch_));
      case 'n':
        if (take_word("null")) return nullptr;
        break;
      case 't':
        if (take_word("true")) return true;
        break;
      case 'f':
        if (take_word("false")) return false;
        break;
      case 'N':
        if (take_word("NaN")) return std::numeric_limits<double>::quiet_NaN();
        break;
      case 'I':
        if (take_word("Infinity")) return std::numeric_limits<double>::infinity();
        break;
      case '-':
        if (take_word("-Infinity")) return -std::numeric_limits<double>::infinity();
        return parse_number();
      default:
        if (peek() >= '0' && peek() <= '9') return parse_number();
        break;
    }
    fail("Expecting value");
  }

  json::value parse_object(int depth) {
    if (depth > kMaxDepth) fail("Nesting too deep");
    ++pos_;  // '{'
    json::object object;
    skip_space();
    if (!at_end() && peek() == '}') {
      ++pos_;
      return object;
    }
    std::string key;  // not scratch_: the member's value is parsed before the key is used
    for (;;) {
      if (at_end() || peek() != '"') fail("Expecting property name enclosed in double quotes");
      key.clear();
      parse_string(key);
      skip_space();
      if (at_end() || peek() != ':') fail("Expecting ':' delimiter");
      ++pos_;
      skip_space();
      object.insert_or_assign(key, parse_value(depth));
      skip_space();
      if (at_end()) fail("Expecting ',' delimiter");
      if (peek() == '}') {
        ++pos_;
        return object;
      }
      if (peek() != ',') fail("Expecting ',' delimiter");
      ++pos_;
      skip_space();
    }
  }

  json::value parse_array(int depth) {
    if (depth > kMaxDepth) fail("Nesting too deep");
    ++pos_;  // '['
    json::array array;
    skip_space();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return array;
    }
    for (;;) {
      skip_space();
      array.push_back(parse_value(depth));
      skip_space();
      if (at_end()) fail("Expecting ',' delimiter");
      if (peek() == ']') {
        ++pos_;
        return array;
      }
      if (peek() != ',') fail("Expecting ',' delimiter");
      ++pos_;
    }
  }

  bool digit_at(std::size_t i) const {
    return i < text_.size() && text_[i] >= '0' && text_[i] <= '9';
  }

  json::value parse_number() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (!digit_at(pos_)) fail("Expecting value");
    // A leading zero stands alone; "01" ends after the 0 and fails as extra data.
    if (text_[pos_] == '0') {
      ++pos_;
    } else {
      while (digit_at(pos_)) ++pos_;
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.' && digit_at(pos_ + 1)) {
      integral = false;
      ++pos_;
      while (digit_at(pos_)) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      std::size_t i = pos_ + 1;
      if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
      if (digit_at(i)) {
        integral = false;
        pos_ = i;
        while (digit_at(pos_)) ++pos_;
      }
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (integral) {
      std::int64_t signed_value = 0;
      if (std::from_chars(first, last, signed_value).ec == std::errc{}) return signed_value;
      std::uint64_t unsigned_value = 0;
      if (*first != '-' && std::from_chars(first, last, unsigned_value).ec == std::errc{}) {
        return unsigned_value;
      }
      // Integers beyond 64 bits are kept as the nearest double.
    }
    double number = 0.0;
    if (std::from_chars(first, last, number).ec == std::errc{}) return number;
    // Out of range: strtod gives the infinity or the (signed) zero that it rounds to.
    const std::string copy(first, last);
    return std::strtod(copy.c_str(), nullptr);
  }

  unsigned hex_digit(char c) const {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 16;
  }

  // Reads the four hex digits after "\u" at pos_ (which points at the backslash).
  bool read_unit(std::size_t at, std::uint32_t& unit) const {
    if (at + 6 > text_.size() || text_[at] != '\\' || text_[at + 1] != 'u') return false;
    unit = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
      const unsigned digit = hex_digit(text_[k]);
      if (digit > 15) return false;
      unit = unit * 16 + digit;
    }
    return true;
  }

  void parse_string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      const std::size_t run = pos_;
      while (pos_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++pos_;
      }
      out.append(text_.data() + run, pos_ - run);
      if (at_end()) fail("Unterminated string");
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return;
      }
      if (c < 0x20) fail("Invalid control character in string");
      if (c >= 0x80) {
        std::uint32_t code = 0;
        const std::size_t length = utf8::decode(text_, pos_, code, surrogates_);
        if (length == 0) fail("Invalid UTF-8");
        out.append(text_.data() + pos_, length);
        pos_ += length;
        continue;
      }
      parse_escape(out);
    }
  }

  void parse_escape(std::string& out) {
    if (pos_ + 1 >= text_.size()) fail("Unterminated string");
    const char kind = text_[pos_ + 1];
    const char* plain = nullptr;
    switch (kind) {
      case '"': plain = "\""; break;
      case '\\': plain = "\\"; break;
      case '/': plain = "/"; break;
      case 'b': plain = "\b"; break;
      case 'f': plain = "\f"; break;
      case 'n': plain = "\n"; break;
      case 'r': plain = "\r"; break;
      case 't': plain = "\t"; break;
      case 'u': break;
      default: fail("Invalid \\escape");
    }
    if (plain != nullptr) {
      out.push_back(*plain);
      pos_ += 2;
      return;
    }
    std::uint32_t unit = 0;
    if (!read_unit(pos_, unit)) fail("Invalid \\uXXXX escape");
    pos_ += 6;
    // A high surrogate followed by an escaped low one is one character; any other
    // surrogate stays a lone code unit, as the backend's JSON library keeps it.
    if (unit >= 0xd800 && unit <= 0xdbff) {
      std::uint32_t low = 0;
      if (read_unit(pos_, low) && low >= 0xdc00 && low <= 0xdfff) {
        pos_ += 6;
        unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
      }
    }
    append_utf8(unit, out);
  }

  std::string_view text_;
  bool surrogates_;
  std::size_t pos_ = 0;
  std::string scratch_;  // a string value's text, reused from one string to the next
};

enum class Encoding { utf8, utf16le, utf16be, utf32le, utf32be };

// The first bytes decide, as the backend's JSON library decides for bytes: a byte
// order mark, else the pattern of zero bytes (JSON text starts with ASCII).
struct Detected {
  Encoding encoding;
  std::size_t mark_length;  // bytes of the byte order mark to skip
};

// The first bytes decide, as the backend's JSON library decides for bytes: a byte
// order mark, else the pattern of zero bytes (JSON text starts with ASCII).
Detected detect_encoding(std::string_view b) {
  using namespace std::string_view_literals;
  auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
  if (starts("\x00\x00\xfe\xff"sv)) return {Encoding::utf32be, 4};
  if (starts("\xff\xfe\x00\x00"sv)) return {Encoding::utf32le, 4};
  if (starts("\xfe\xff"sv)) return {Encoding::utf16be, 2};
  if (starts("\xff\xfe"sv)) return {Encoding::utf16le, 2};
  if (starts("\xef\xbb\xbf"sv)) return {Encoding::utf8, 3};
  if (b.size() >= 4) {
    if (b[0] == 0) return {b[1] != 0 ? Encoding::utf16be : Encoding::utf32be, 0};
    if (b[1] == 0) return {b[2] != 0 || b[3] != 0 ? Encoding::utf16le : Encoding::utf32le, 0};
  } else if (b.size() == 2) {
    if (b[0] == 0) return {Encoding::utf16be, 0};
    if (b[1] == 0) return {Encoding::utf16le, 0};
  }
  return {Encoding::utf8, 0};
}

std::uint32_t unit_at(std::string_view b, std::size_t i, std::size_t width, bool big_endian) {
  std::uint32_t unit = 0;
  for (std::size_t k = 0; k < width; ++k) {
    const auto byte = static_cast<unsigned char>(b[i + (big_endian ? k : width - 1 - k)]);
    unit = unit << 8 | byte;
  }
  return unit;
}

// UTF-16 or UTF-32 to UTF-8; lone surrogates pass through as three-byte sequences.
std::string decode_wide(std::string_view b, std::size_t width, bool big_endian) {
  if (b.size() % width != 0) throw JsonError("truncated " + std::to_string(width * 8) + "-bit text");
  std::string out;
  out.reserve(b.size());
  for (std::size_t i = 0; i < b.size(); i += width) {
    std::uint32_t code = unit_at(b, i, width, big_endian);
    if (width == 2 && code >= 0xd800 && code <= 0xdbff && i + 2 < b.size()) {
      const std::uint32_t low = unit_at(b, i + 2, 2, big_endian);
      if (low >= 0xdc00 && low <= 0xdfff) {
        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        i += 2;
      }
    }
    if (code > 0x10ffff) throw JsonError("code point out of range in 32-bit text");
    append_utf8(code, out);
  }
  return out;
}

}  // namespace

boost::json::value read_json(std::string_view bytes, bool binary) {
  if (!binary) return Parser(bytes, false).parse_document();
  const Detected detected = detect_encoding(bytes);
  const std::string_view body = bytes.substr(detected.mark_length);
  switch (detected.encoding) {
    case Encoding::utf8:
      return Parser(body, true).parse_document();
    case Encoding::utf16le:
      return Parser(decode_wide(body, 2, false), true).parse_document();
    case Encoding::utf16be:
      return Parser(decode_wide(body, 2, true), true).parse_document();
    case Encoding::utf32le:
      return Parser(decode_wide(body, 4, false), true).parse_document();
    case Encoding::utf32be:
      return Parser(decode_wide(body, 4, true), true).parse_document();
  }
  throw JsonError("unknown text encoding");
}

}  // namespace runtime
