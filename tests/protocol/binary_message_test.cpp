// Binary messages: the bytes may be UTF-8, UTF-16 or UTF-32 in either byte order,
// told apart by a byte order mark or by where the zero bytes of the first
// characters fall.
#include "agent/runtime/json_text.hpp"
#include "same_json.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace json = boost::json;
using protocol_test::describe;
using protocol_test::same_json;
using runtime::JsonError;
using runtime::read_json;

std::string units(const std::u16string& text, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xff);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Writes each code unit as four bytes, most significant first, then reverses them for
// little-endian.
std::string units(const std::u32string& text, bool big_endian) {
  std::string bytes;
  for (const char32_t unit : text) {
    std::string four;
    for (int shift = 24; shift >= 0; shift -= 8) four += static_cast<char>((unit >> shift) & 0xff);
    bytes += big_endian ? four : std::string(four.rbegin(), four.rend());
  }
  return bytes;
}

// One array in three encodings; the character outside the basic plane is a surrogate pair in
// kText16, a single unit in kText32 and four bytes in kText8.
const std::u16string kText16 = u"[\"caf\u00e9 \U0001F50C\", 1.5]";
const std::u32string kText32 = U"[\"caf\u00e9 \U0001F50C\", 1.5]";
const char kText8[] = "[\"caf\xc3\xa9 \xf0\x9f\x94\x8c\", 1.5]";

struct Encoded {
  const char* name;
  std::string bytes;
};

// Lets gtest name a failing case by its encoding instead of dumping its bytes.
void PrintTo(const Encoded& e, std::ostream* os) { *os << e.name; }

class BinaryMessage : public testing::TestWithParam<Encoded> {};

TEST_P(BinaryMessage, ReadsTheSameValueInEveryEncoding) {
  const json::value expected{"caf\xc3\xa9 \xf0\x9f\x94\x8c", 1.5};
  // true reads the bytes as a binary message, whose encoding is detected; false treats them as
  // UTF-8 text.
  const json::value got = read_json(GetParam().bytes, true);
  EXPECT_TRUE(same_json(got, expected)) << describe(got);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, BinaryMessage,
    testing::Values(Encoded{"utf8", kText8},
                    Encoded{"utf8_with_mark", std::string("\xef\xbb\xbf") + kText8},
                    Encoded{"utf16le", units(kText16, false)},
                    Encoded{"utf16be", units(kText16, true)},
                    Encoded{"utf16le_with_mark", units(u"\ufeff" + kText16, false)},
                    Encoded{"utf16be_with_mark", units(u"\ufeff" + kText16, true)},
                    Encoded{"utf32le", units(kText32, false)},
                    Encoded{"utf32be", units(kText32, true)},
                    Encoded{"utf32le_with_mark", units(U"\ufeff" + kText32, false)},
                    Encoded{"utf32be_with_mark", units(U"\ufeff" + kText32, true)}),
    [](const testing::TestParamInfo<Encoded>& info) { return std::string(info.param.name); });

struct ShortCase {
  std::string bytes;
  json::value expected;
};

// PrintToString escapes the bytes, which may include zeros.
void PrintTo(const ShortCase& c, std::ostream* os) { *os << testing::PrintToString(c.bytes); }

class ShortBinaryMessage : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortBinaryMessage, IsDecodedByItsZeroBytes) {
  const json::value got = read_json(GetParam().bytes, true);
  EXPECT_TRUE(same_json(got, GetParam().expected)) << describe(got);
}

// A byte pair holding one zero is a UTF-16 unit in either order and reads as 7; "\0" "7" is split
// because "\07" would be a single octal escape. Inputs without zeros read as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    TwoAndThreeBytes, ShortBinaryMessage,
    testing::Values(ShortCase{std::string("7\0", 2), std::int64_t{7}},
                    ShortCase{std::string("\0" "7", 2), std::int64_t{7}},
                    ShortCase{"42", std::int64_t{42}}, ShortCase{"[1]", json::array{1}},
                    // Binary UTF-8 lets encoded surrogates through as lone code units.
                    ShortCase{"\"\xed\xa0\x80\"", "\xed\xa0\x80"}));

// Lone surrogate units come back as their three-byte forms; the x after 0xd800 shows that an
// unpaired high unit is kept.
TEST(BinaryMessageSurrogates, LoneUnitsPassInWideEncodings) {
  const std::u16string lone16{u'"', char16_t{0xd800}, u'x', u'"'};
  EXPECT_TRUE(same_json(read_json(units(lone16, false), true), "\xed\xa0\x80x"));
  const std::u32string lone32{U'"', char32_t{0xdc00}, U'"'};
  EXPECT_TRUE(same_json(read_json(units(lone32, true), true), "\xed\xb0\x80"));
}

class BadBinaryMessage : public testing::TestWithParam<std::string> {};

TEST_P(BadBinaryMessage, FailsWithJsonError) { EXPECT_THROW(read_json(GetParam(), true), JsonError); }

// Refused: empty input, UTF-16 with an odd trailing byte, a mark with nothing after it, the
// out-of-range UTF-32 unit, a byte UTF-8 never uses, a second UTF-8 mark, and text after the
// value.
INSTANTIATE_TEST_SUITE_P(
    Refused, BadBinaryMessage,
    testing::Values(std::string(), units(u"[1]", false) + std::string(1, 'x'),
                    units(u"\ufeff", true),
                    std::string("\"\0\0\0\0\0\x11\0\"\0\0\0", 12),  // UTF-32 above U+10FFFF
                    "\"\xff\"", std::string("\xef\xbb\xbf\xef\xbb\xbf{}"),
                    units(u"{} x", false)));

// Bytes that read as 7 in a binary message fail when the same bytes arrive as text.
TEST(TextMessage, IsNeverTakenForUtf16) {
  // A text message is UTF-8 whatever its bytes look like.
  EXPECT_THROW(read_json(std::string("7\0", 2), false), JsonError);
}

}  // namespace
