#include "agent/runtime/numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace runtime {

namespace {

// Every double at or above 2^52 in magnitude is already a whole number.
constexpr double kAllWhole = 4503599627370496.0;

}  // namespace

double round2(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= kAllWhole) return x;
  // Fixed-point conversion with a precision rounds the exact binary value and sends
  // exact ties to the even digit; reading the text back gives the nearest double.
  // Multiplying by 100 first would round twice and get 2.675 wrong.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), x,
                                     std::chars_format::fixed, 2);
  if (written.ec != std::errc{}) throw std::logic_error("round2: fixed conversion failed");
  double rounded = 0.0;
  const auto read = std::from_chars(text.data(), written.ptr, rounded);
  if (read.ec != std::errc{}) throw std::logic_error("round2: reading back failed");
  // The text keeps the sign of a negative value that rounds to zero ("-0.00").
  return rounded;
}

boost::json::value round2(const boost::json::value& x) {
  switch (x.kind()) {
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
      return x;
    case boost::json::kind::double_:
      return round2(x.get_double());
    default:
      throw std::invalid_argument("round2 needs a number");
  }
}

boost::json::value safe_value(double x) {
  if (std::isnan(x)) return nullptr;
  return round2(x);
}

namespace {

// Prices and volumes have few decimals: find the fewest decimals k (up to 4) for
// which some m / 10^k reads back as x. Below 2^50 / 10^k a double's rounding
// interval is narrower than 10^-k / 4, so that m is the only candidate with k
// decimals and the text is the shortest one; the division is exactly rounded, so
// the comparison proves the round trip. Anything else takes the general path.
bool append_few_decimals(double x, std::string& out) {
  constexpr double kPowers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
  constexpr double kLimit = 1125899906842624.0;  // 2^50
  const double magnitude = std::fabs(x);
  for (int k = 0; k < 5; ++k) {
    const double scaled = magnitude * kPowers[k];
    if (scaled >= kLimit) return false;
    const double m = std::nearbyint(scaled);
    if (m / kPowers[k] != magnitude) continue;
    const auto digits = static_cast<std::uint64_t>(m);
    const auto unit = static_cast<std::uint64_t>(kPowers[k]);
    std::array<char, 32> text{};
    char* o = text.data();
    if (std::signbit(x)) *o++ = '-';
    o = std::to_chars(o, text.data() + text.size(), digits / unit).ptr;
    *o++ = '.';
    if (k == 0) {
      *o++ = '0';
    } else {
      std::uint64_t fraction = digits % unit;
      for (int i = k - 1; i >= 0; --i) {
        o[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      o += k;
    }
    out.append(text.data(), o);
    return true;
  }
  return false;
}

}  // namespace

bool append_shortest_double(double x, std::string& out) {
  if (!std::isfinite(x)) return false;
  if (append_few_decimals(x, out)) return true;
  // Shortest round-trip digits in scientific form, e.g. "-1.2345e+02", then laid out
  // again: plain when the decimal exponent is in [-4, 16), exponent form otherwise.
  std::array<char, 32> sci{};
  const auto written = std::to_chars(sci.data(), sci.data() + sci.size(), x,
                                     std::chars_format::scientific);
  const char* p = sci.data();
  const char* const end = written.ptr;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::array<char, 20> digits{};
  std::size_t count = 0;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  ++p;  // exponent sign
  int exponent = 0;
  for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (negative_exponent) exponent = -exponent;

  std::array<char, 40> text{};
  char* o = text.data();
  if (negative) *o++ = '-';
  if (exponent < -4 || exponent >= 16) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      std::memcpy(o, digits.data() + 1, count - 1);
      o += count - 1;
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *o++ = '0';
    o = std::to_chars(o, text.data() + text.size(), magnitude).ptr;
  } else if (exponent < 0) {
    *o++ = '0';
    *o++ = '.';
    for (int i = -1; i > exponent; --i) *o++ = '0';
    std::memcpy(o, digits.data(), count);
    o += count;
  } else {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (count <= whole) {
      std::memcpy(o, digits.data(), count);
      o += count;
      for (std::size_t i = count; i < whole; ++i) *o++ = '0';
      *o++ = '.';
      *o++ = '0';
    } else {
      std::memcpy(o, digits.data(), whole);
      o += whole;
      *o++ = '.';
      std::memcpy(o, digits.data() + whole, count - whole);
      o += count - whole;
    }
  }
  out.append(text.data(), o);
  return true;
}

std::string shortest_double_text(double finite) {
  std::string text;
  if (!append_shortest_double(finite, text)) {
    throw std::invalid_argument("shortest_double_text needs a finite number");
  }
  return text;
}

}  // namespace runtime
