// Our writer and round2 against Python's json.dumps and round(x, 2) over many
// generated values, and our reader on Python's text giving back the same values.
#include "agent/runtime/json_text.hpp"
#include "agent/runtime/numbers.hpp"
#include "same_json.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace json = boost::json;
using protocol_test::describe;
using protocol_test::same_json;

// Draws random doubles, texts and nested JSON values from a seeded mt19937_64, so each seed yields
// the same values on every run and a failure can be replayed.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // Uniform over 0 to n - 1; n must be at least 1, since n = 0 would wrap n - 1 to the largest
  // value.
  std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }

  // Picks one of eight shapes with equal chance; the sign is drawn first and ignored by the raw
  // bit pattern case.
  double any_double() {
    const double sign = below(2) == 0 ? 1.0 : -1.0;
    switch (below(8)) {
      case 0:  // any bit pattern: every exponent, subnormals, infinities, NaN
        return std::bit_cast<double>(rng_());
      case 1:  // prices in cents and in tenths of a cent
        // For example a draw of 12345 gives 123.45 or 12.345.
        return sign * static_cast<double>(below(100'000'000)) / (below(2) == 0 ? 100.0 : 1000.0);
      case 2:  // around the switch between plain and exponent form
        // One to 99 times a power of ten from 1e-10 to 1e19.
        return sign * static_cast<double>(1 + below(99)) * power_of_ten(static_cast<int>(below(30)) - 10);
      case 3:  // whole numbers of 15 to 17 digits
        return sign * static_cast<double>(100'000'000'000'000u + below(100'000'000'000'000'000u));
      case 4:  // exact binary ties of round2
        // Adds 1/8, 3/8, 5/8 or 7/8, which doubles hold exactly, so round2 meets a true tie at the
        // third decimal.
        return sign * (static_cast<double>(below(100'000)) + static_cast<double>(1 + 2 * below(4)) / 8.0);
      case 5: {  // decimal texts ending in 5 at the third place
        const std::string text = std::to_string(below(10'000)) + "." + std::to_string(100 + below(90) * 10 + 5).substr(1);
        return sign * std::stod(text);
      }
      case 6:  // tiny values that round to a signed zero
        return sign * static_cast<double>(below(5000)) * 1e-6;
      default:
        // A 53-bit integer scaled by a power of two from 2^-120 to 2^19.
        return sign * std::ldexp(static_cast<double>(rng_() >> 11), static_cast<int>(below(140)) - 120);
    }
  }

  // Builds up to nine characters as UTF-8, mixing printable ASCII, control bytes, two-, three- and
  // four-byte code points and lone surrogate units.
  std::string any_text() {
    std::string text;
    const auto length = below(10);
    for (std::uint64_t i = 0; i < length; ++i) {
      switch (below(7)) {
        case 0:
        case 1:
          text += static_cast<char>(0x20 + below(0x5f));  // space to tilde
          break;
        case 2:
          // Control bytes 0x00 to 0x1e, with 0x1f swapped for 0x7f, so NUL can occur.
          text += static_cast<char>(below(0x20) == 0x1f ? 0x7f : below(0x20));
          break;
        case 3:
          append_code(0x80 + static_cast<std::uint32_t>(below(0x780)), text);
          break;
        case 4: {
          auto code = 0x800 + static_cast<std::uint32_t>(below(0x10000 - 0x800));
          if (code >= 0xd800 && code <= 0xdfff) code = 0xdc00 + (code & 0x3ff);  // a lone low unit
          append_code(code, text);
          break;
        }
        default:
          // Reaches at most 0x10ffff.
          append_code(0x10000 + static_cast<std::uint32_t>(below(0x100000)), text);
          break;
      }
    }
    // A lone high unit only at the end, where no low unit can follow it.
    if (below(10) == 0) append_code(0xd800 + static_cast<std::uint32_t>(below(0x400)), text);
    return text;
  }

  json::value any_value(int depth) {
    // From depth 4 on only cases 0 to 6 are drawn, so no more arrays or objects are made and the
    // recursion ends.
    switch (below(depth >= 4 ? 7 : 9)) {
      case 0:
        return nullptr;
      case 1:
        return below(2) == 0;
      case 2:
        return any_integer();
      case 3:
      case 4:
        return any_double();
      case 5:
      case 6:
        return json::value(any_text());
      case 7: {
        json::array array;
        for (auto n = below(6); n > 0; --n) array.push_back(any_value(depth + 1));
        return array;
      }
      default: {
        json::object object;
        // A repeated random key overwrites the earlier member, so an object can end up smaller
        // than the count drawn.
        for (auto n = below(6); n > 0; --n) object.insert_or_assign(any_text(), any_value(depth + 1));
        return object;
      }
    }
  }

 private:
  // Parses "1eN", so the factor is whatever that decimal text reads as, not a product of repeated
  // multiplications.
  static double power_of_ten(int e) { return std::stod("1e" + std::to_string(e)); }

  json::value any_integer() {
    switch (below(3)) {
      case 0:
        return static_cast<std::int64_t>(below(2001)) - 1000;
      case 1:
        return static_cast<std::int64_t>(rng_());
      default:  // only where int64 cannot hold it
        // The top bit is set, so the value is above the int64 maximum.
        return std::uint64_t{0x8000'0000'0000'0000u} | rng_();
    }
  }

  // Encodes a code point of 0x80 or more as UTF-8, lead byte first and the low six bits last;
  // surrogate values get the same three-byte form. For example 0xe9 gives c3 then a9.
  static void append_code(std::uint32_t code, std::string& out) {
    if (code < 0x800) {
      out += static_cast<char>(0xc0 | (code >> 6));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xe0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    }
    out += static_cast<char>(0x80 | (code & 0x3f));
  }

  std::mt19937_64 rng_;
};

// Two lowercase hex digits per byte; empty text becomes "-" so the space-separated line still has
// a token there.
std::string hex_of(const std::string& text) {
  if (text.empty()) return "-";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    hex += kHex[static_cast<unsigned char>(c) >> 4];
    hex += kHex[static_cast<unsigned char>(c) & 0xf];
  }
  return hex;
}

// The prefix form that python_reference.py reads.
void encode(const json::value& v, std::string& out) {
  // Each value becomes a tag after a space: n, t, f; i with the decimal integer; d with the
  // double's bit pattern, so no digits are lost; s with hex bytes; a and o with a count, then the
  // items, object keys in hex. For example [1, "A"] gives " a 2 i 1 s 41".
  switch (v.kind()) {
    case json::kind::null: out += " n"; return;
    case json::kind::bool_: out += v.get_bool() ? " t" : " f"; return;
    case json::kind::int64: out += " i " + std::to_string(v.get_int64()); return;
    case json::kind::uint64: out += " i " + std::to_string(v.get_uint64()); return;
    case json::kind::double_:
      out += " d " + std::to_string(std::bit_cast<std::uint64_t>(v.get_double()));
      return;
    case json::kind::string: out += " s " + hex_of(std::string(v.get_string())); return;
    case json::kind::array:
      out += " a " + std::to_string(v.get_array().size());
      for (const auto& item : v.get_array()) encode(item, out);
      return;
    case json::kind::object:
      out += " o " + std::to_string(v.get_object().size());
      for (const auto& member : v.get_object()) {
        out += " " + hex_of(std::string(member.key()));
        encode(member.value(), out);
      }
      return;
  }
}

// Writes all requests to a temp file named by process id, runs the reference script on it with
// python3 and returns its output split into lines; if popen fails the list is empty and the
// caller's size check fails.
std::vector<std::string> ask_python(const std::string& requests) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("protocol_agreement_" + std::to_string(::getpid()) + ".txt");
  // The temporary stream is flushed and closed at the end of this statement, before python3 reads
  // the file.
  std::ofstream(path) << requests;
  const std::string command = "python3 '" PYTHON_REFERENCE_SCRIPT "' < '" + path.string() + "'";
  std::vector<std::string> lines;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::string all;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) all.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << "python3 failed";
    std::istringstream stream(all);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
  }
  std::filesystem::remove(path);
  return lines;
}

// Each comparison loop stops after this many mismatches to keep the failure output short.
constexpr int kReportedMismatches = 5;

TEST(PythonAgreement, WriterMatchesJsonDumpsAndReaderReadsItBack) {
  Generator generate(20240105);
  std::vector<json::value> values;
  for (int i = 0; i < 20'000; ++i) values.emplace_back(generate.any_double());
  for (int i = 0; i < 3'000; ++i) values.push_back(generate.any_value(0));
  std::string requests;
  for (const auto& v : values) {
    // Bare doubles first, then 3000 nested values; each request line is J and the encoded value,
    // and Python answers one line of json.dumps text for each.
    requests += "J";
    encode(v, requests);
    requests += "\n";
  }
  const std::vector<std::string> expected = ask_python(requests);
  ASSERT_EQ(expected.size(), values.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < values.size() && mismatches < kReportedMismatches; ++i) {
    const std::string ours = runtime::write_json(values[i]);
    // Our text must equal Python's byte for byte; only then is Python's text read back and
    // compared with the original value.
    if (ours != expected[i]) {
      ++mismatches;
      ADD_FAILURE() << "python: " << expected[i] << "\nours:   " << ours;
      continue;
    }
    const json::value back = runtime::read_json(expected[i]);
    if (!same_json(back, values[i])) {
      ++mismatches;
      ADD_FAILURE() << "read back " << describe(back) << " from " << expected[i];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Inverse of hex_of; "-" and any odd last digit add no byte, so "-" gives empty text.
std::string bytes_of_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Each value is sent once per encoding, so answer i belongs to value i / 8 and encoding i % 8;
// each answer holds hex bytes, a space, and ok if Python reads them.
TEST(PythonAgreement, BinaryMessagesInEveryEncodingReadAsPythonReadsThem) {
  const char* const encodings[] = {"utf-8",    "utf-8-sig", "utf-16",    "utf-16-le",
                                   "utf-16-be", "utf-32",   "utf-32-le", "utf-32-be"};
  Generator generate(1935);
  std::vector<json::value> values;
  for (int i = 0; i < 2'000; ++i) values.push_back(generate.any_value(0));
  std::string requests;
  for (const auto& v : values) {
    for (const char* encoding : encodings) {
      requests += std::string("B ") + encoding;
      encode(v, requests);
      requests += "\n";
    }
  }
  const std::vector<std::string> answers = ask_python(requests);
  ASSERT_EQ(answers.size(), values.size() * std::size(encodings));
  int mismatches = 0;
  for (std::size_t i = 0; i < answers.size() && mismatches < kReportedMismatches; ++i) {
    const auto blank = answers[i].find(' ');
    const std::string bytes = bytes_of_hex(answers[i].substr(0, blank));
    // Any word other than ok counts as a refusal by Python.
    const bool python_reads_it = answers[i].substr(blank + 1) == "ok";
    const char* encoding = encodings[i % std::size(encodings)];
    try {
      const json::value got = runtime::read_json(bytes, true);
      // We must read exactly what Python reads and fail exactly where Python refuses.
      if (!python_reads_it || !same_json(got, values[i / std::size(encodings)])) {
        ++mismatches;
        ADD_FAILURE() << encoding << ": python " << (python_reads_it ? "reads" : "refuses") << " "
                      << answers[i] << ", we read " << describe(got);
      }
    } catch (const runtime::JsonError& e) {
      if (python_reads_it) {
        ++mismatches;
        ADD_FAILURE() << encoding << ": python reads " << answers[i] << ", we fail: " << e.what();
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PythonAgreement, Round2MatchesPythonRound) {
  Generator generate(7);
  std::vector<double> inputs;
  for (int i = 0; i < 50'000; ++i) inputs.push_back(generate.any_double());
  std::string requests;
  // Doubles travel both ways as bit patterns in decimal, so signed zeros survive the trip and
  // results are compared bit for bit.
  for (const double x : inputs) requests += "R " + std::to_string(std::bit_cast<std::uint64_t>(x)) + "\n";
  const std::vector<std::string> expected = ask_python(requests);
  ASSERT_EQ(expected.size(), inputs.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < inputs.size() && mismatches < kReportedMismatches; ++i) {
    const double ours = runtime::round2(inputs[i]);
    const std::uint64_t python_bits = std::stoull(expected[i]);
    if (std::bit_cast<std::uint64_t>(ours) != python_bits) {
      ++mismatches;
      ADD_FAILURE() << "round2(" << runtime::write_json(inputs[i]) << "): python "
                    << runtime::write_json(std::bit_cast<double>(python_bits)) << ", ours "
                    << runtime::write_json(ours);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
