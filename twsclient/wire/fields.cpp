/*
 * Implements the framing and field rules for the TWS wire. Encoder appends each field followed by
 * a NUL, and frame() prefixes a 4-byte big-endian length. FrameSplitter recovers payloads from a
 * byte stream by reading those prefixes, and Decoder splits one payload at NULs into views read in
 * order. Decoder's views point into the payload given to its constructor, so that payload must
 * outlive the decoder. Empty fields stand for unset values on both sides.
 */
#include "twsclient/wire/fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "twsclient/wire/utf8_text.hpp"

namespace tws::wire {

std::string format_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Catches -0.0 as well, which the steps below would otherwise print as "-0".
  if (value == 0.0) return "0";
  // Shortest round-trip digits and exponent, then laid out the way a JavaScript
  // or Java peer prints numbers, so both ends of the wire agree byte for byte.
  char sci[64];
  // With no precision given, to_chars writes the shortest digits that read back to the same
  // double, e.g. 150.46 becomes "1.5046e+02".
  auto [end, ec] = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  if (ec != std::errc{}) throw WireError("cannot format number");
  std::string_view s(sci, static_cast<std::size_t>(end - sci));
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const auto e_pos = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e_pos))
    if (c != '.') digits += c;
  // The text after 'e' includes its sign, e.g. "+02" gives 2.
  const int exponent = std::atoi(std::string(s.substr(e_pos + 1)).c_str());
  const int n = static_cast<int>(digits.size());
  // Appended piece by piece: GCC 12 at -O3 misreads `"." + digits.substr(1)` as
  // an overlapping copy.
  const std::string_view all = digits;
  std::string out = negative ? "-" : "";
  // Very large or very small magnitudes keep exponent form, e.g. 1e-7 gives digits "1", exponent
  // -7, and so "1e-7".
  if (exponent >= 21 || exponent <= -7) {
    out += all.substr(0, 1);
    if (n > 1) out.append(".").append(all.substr(1));
    out += exponent >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(exponent));
  } else if (exponent >= n - 1) {
    // A whole number: 100 is "1e+02", so digits "1", n 1, exponent 2, giving "1" plus two zeros,
    // "100".
    out.append(all).append(static_cast<std::size_t>(exponent - (n - 1)), '0');
  } else if (exponent >= 0) {
    // 150.46 has digits "15046" and exponent 2, so the point goes after three digits: "150.46".
    const auto point = static_cast<std::size_t>(exponent + 1);
    out.append(all.substr(0, point)).append(".").append(all.substr(point));
  } else {
    // 0.001 has exponent -3, giving "0." plus two zeros plus "1".
    out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(all);
  }
  return out;
}

Encoder& Encoder::text(std::string_view value) {
  if (value.find('\0') != std::string_view::npos)
    throw WireError("text contains a NUL character and cannot be sent to TWS");
  payload_.append(value);
  // Every field ends with NUL, the last one included. Empty text becomes a lone NUL, which is how
  // unset values go out.
  payload_.push_back('\0');
  return *this;
}

Encoder& Encoder::integer(long long value) { return text(std::to_string(value)); }
Encoder& Encoder::boolean(bool value) { return text(value ? "1" : "0"); }
Encoder& Encoder::number(double value) { return text(format_number(value)); }
Encoder& Encoder::number_or_unset(double value) {
  return value == kUnsetDouble ? text("") : number(value);
}
Encoder& Encoder::integer_or_unset(int value) {
  return value == kUnsetInteger ? text("") : integer(value);
}

std::string Encoder::frame() const { return wire::frame(payload_); }

std::string frame(std::string_view payload) {
  // The limit is checked before the cast, so a length can never be cut to 32 bits.
  if (payload.size() > kMaxFrameSize) throw WireError("message too large for the TWS wire");
  const auto n = static_cast<std::uint32_t>(payload.size());
  std::string out;
  out.reserve(4 + payload.size());
  // The most significant byte comes first: a length of 300 is written as 00 00 01 2C.
  out.push_back(static_cast<char>((n >> 24) & 0xff));
  out.push_back(static_cast<char>((n >> 16) & 0xff));
  out.push_back(static_cast<char>((n >> 8) & 0xff));
  out.push_back(static_cast<char>(n & 0xff));
  out.append(payload);
  return out;
}

Decoder::Decoder(std::string_view payload) {
  std::size_t start = 0;
  // A trailing NUL adds no empty field: "a\0b\0" gives two fields, while "a\0\0" gives "a" and "".
  // An empty payload gives none.
  while (start < payload.size()) {
    const auto nul = payload.find('\0', start);
    if (nul == std::string_view::npos) {
      // A last field without its terminator still counts; some peers omit it.
      fields_.push_back(payload.substr(start));
      break;
    }
    fields_.push_back(payload.substr(start, nul - start));
    start = nul + 1;
  }
}

std::string_view Decoder::view() {
  if (done()) throw WireError("message ended before an expected field");
  return fields_[next_++];
}

std::string Decoder::text() { return utf8_text(view()); }

void Decoder::skip(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) view();
}

namespace {
template <typename T>
T parse_integer(std::string_view s) {
  if (s.empty()) return 0;
  T value{};
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole field must parse: "12x", a leading '+' or space, and out-of-range values all throw.
  if (ec != std::errc{} || ptr != s.data() + s.size())
    throw WireError("field is not an integer: '" + utf8_text(s) + "'");
  return value;
}

double parse_double(std::string_view s) {
  if (s.empty()) return 0.0;
  // Reads the spellings format_number writes as well as the lowercase ones.
  if (s == "Infinity" || s == "inf") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity" || s == "-inf") return -std::numeric_limits<double>::infinity();
  if (s == "NaN" || s == "nan") return std::numeric_limits<double>::quiet_NaN();
  double value{};
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr != s.data() + s.size())
    throw WireError("field is not a number: '" + utf8_text(s) + "'");
  return value;
}
}  // namespace

long long Decoder::integer() { return parse_integer<long long>(view()); }
int Decoder::int32() { return parse_integer<int>(view()); }
int Decoder::int_or_unset() {
  auto s = view();
  return s.empty() ? kUnsetInteger : parse_integer<int>(s);
}
bool Decoder::boolean() {
  auto s = view();
  // Any other non-empty value, such as "1" or "true", is true.
  return !(s.empty() || s == "0" || s == "false");
}
double Decoder::number() { return parse_double(view()); }
double Decoder::number_or_unset() {
  auto s = view();
  return s.empty() ? kUnsetDouble : parse_double(s);
}
double Decoder::decimal() { return number_or_unset(); }

std::optional<std::string> FrameSplitter::next() {
  // Fewer than four bytes means even the length is not known yet.
  if (buffered() < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
  const std::size_t n = (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
  // Thrown as soon as the prefix is seen, without buffering the body.
  if (n > kMaxFrameSize) throw WireError("TWS sent a frame of " + std::to_string(n) + " bytes, above the limit");
  if (buffered() < 4 + n) return std::nullopt;
  // The payload is copied out because the buffer is compacted and appended to later.
  std::string payload = buffer_.substr(start_ + 4, n);
  start_ += 4 + n;
  // Compact once the consumed prefix dominates, so the buffer does not grow forever.
  if (start_ > buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return payload;
}

}  // namespace tws::wire
