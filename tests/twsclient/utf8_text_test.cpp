// Text fields from TWS come out as UTF-8 whatever the locale of the TWS that
// wrote them: valid UTF-8 untouched, anything else with one U+FFFD per maximal
// invalid subpart (the same output as Python's bytes.decode('utf-8', 'replace')).
#include <gtest/gtest.h>

#include <string>

#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/client/scanner/scanner_codec.hpp"
#include "twsclient/client/session_codec.hpp"
#include "twsclient/wire/fields.hpp"
#include "twsclient/wire/message_ids.hpp"
#include "twsclient/wire/utf8_text.hpp"

namespace tws::testing {
namespace {

// Spliced into the literals below by adjacent-string concatenation, so each expected text reads as
// its input with each invalid run swapped for these three bytes.
#define U_FFFD "\xEF\xBF\xBD"  // U+FFFD as UTF-8

// One invalid input: what names the case in failure messages, bytes is the text as received and
// expected is the text after replacement.
struct Case {
  const char* what;
  std::string bytes;
  std::string expected;
};

TEST(Utf8Text, ValidTextIsKeptByteForByte) {
  // The last text is built with an explicit length of 3 so that its NUL byte is kept; a plain
  // literal would end the std::string at the NUL. The test thus requires NUL and DEL to pass as
  // valid UTF-8.
  for (const std::string& text : std::initializer_list<std::string>{"", "APPLE INC", "Soci\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
                                                                   "\xE8\x8B\xB9\xE6\x9E\x9C\xE5\x85\xAC\xE5\x8F\xB8-APPLE INC",
                                                                   "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBF \xED\x9F\xBF \xEE\x80\x80",
                                                                   std::string("\x7F\x00x", 3)}) {
    EXPECT_TRUE(wire::is_utf8(text)) << text;
    EXPECT_EQ(wire::utf8_text(text), text);
  }
}

// The expected outputs trace the rule byte by byte: E2 82 is the valid start of a three-byte
// sequence cut short, so it becomes one replacement, while C0 AF gives two because C0 can never
// lead a sequence and AF is then a lone continuation byte. In the first case C6 BB and CB BE form
// valid two-byte sequences and are kept.
TEST(Utf8Text, EachMaximalInvalidSubpartBecomesOneReplacement) {
  const Case cases[] = {
      {"GBK long name", "\xC6\xBB\xB9\xFB\xB9\xAB\xCB\xBE-APPLE INC", "\xC6\xBB" U_FFFD U_FFFD U_FFFD U_FFFD "\xCB\xBE-APPLE INC"},
      {"Latin-1 accents", "Soci\xE9t\xE9", "Soci" U_FFFD "t" U_FFFD},
      {"truncated 3-byte at the end", "\xE2\x82", U_FFFD},
      {"truncated 3-byte before ASCII", "\xE2\x82" "A", U_FFFD "A"},
      {"truncated 4-byte at the end", "\xF0\x9F\x98", U_FFFD},
      {"truncated 4-byte before ASCII", "\xF1\x80\x80" "A", U_FFFD "A"},
      {"lead byte alone at the end", "a\xC2", "a" U_FFFD},
      {"overlong 2-byte", "\xC0\xAF", U_FFFD U_FFFD},
      {"overlong C1", "\xC1\xBF", U_FFFD U_FFFD},
      {"overlong 3-byte", "\xE0\x80\xAF", U_FFFD U_FFFD U_FFFD},
      {"E0 with too short a second byte", "\xE0\xA0", U_FFFD},
      {"overlong 4-byte", "\xF0\x80\x80\xAF", U_FFFD U_FFFD U_FFFD U_FFFD},
      {"surrogate", "\xED\xA0\x80", U_FFFD U_FFFD U_FFFD},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U_FFFD U_FFFD U_FFFD U_FFFD},
      {"F5 never leads", "\xF5\x80", U_FFFD U_FFFD},
      {"lone continuation bytes", "\x80\xBF", U_FFFD U_FFFD},
      {"FE and FF", "\xFE\xFF", U_FFFD U_FFFD},
      {"valid around invalid", "\xC3\xA9\xFF\xC3\xA9", "\xC3\xA9" U_FFFD "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(wire::is_utf8(c.bytes)) << c.what;
    const auto out = wire::replace_invalid_utf8(c.bytes);
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_TRUE(wire::is_utf8(out)) << c.what;
    EXPECT_EQ(wire::utf8_text(c.bytes), c.expected) << c.what;  // no code page to read from here
  }
}

// A message's payload, past its id.
wire::Decoder message(std::string& payload, int id, std::initializer_list<std::string> fields) {
  // The payload is the id and then each field, each followed by a NUL as on the wire; the skip
  // leaves the decoder on the first field after the id, where the codecs start reading.
  payload = std::to_string(id);
  payload.push_back('\0');
  for (const auto& f : fields) payload.append(f).push_back('\0');
  wire::Decoder in(payload);
  in.skip();
  return in;
}

TEST(Utf8Text, DecodersHandOnUtf8FromALocalizedTws) {
  std::string payload;
  auto error = message(payload, wire::in::ERR_MSG, {"2", "7", "200", "\xCE\xB4\xD5\xD2\xB5\xBD", ""});
  // CE B4 and D2 B5 are valid pairs and stay; D5 is followed by D2, which is no continuation byte,
  // and BD stands alone, so each of those two becomes one replacement.
  EXPECT_EQ(session::decode_error(error).text, "\xCE\xB4" U_FFFD "\xD2\xB5" U_FFFD);

  auto details = message(payload, wire::in::CONTRACT_DATA,
                         {"7", "AAPL", "STK", "", "0", "", "SMART", "USD", "AAPL", "NMS", "NMS", "265598", "0.01", "",
                          "ACTIVETIM,AD,ADJUST", "SMART,NASDAQ,ARCA", "1", "0", "\xC6\xBB\xB9\xFB\xB9\xAB\xCB\xBE-APPLE INC",
                          "NASDAQ", "", "Technology", "Computers", "Computers", "US/Eastern", "", "", "", "", "1", "ISIN",
                          "US0378331005", "1", "", "", "26,26", "", "COMMON", "0.0001", "0.0001", "100"});
  // The long name goes through the same replacement as the error text: the valid pairs at both
  // ends are kept and the four bytes between them are replaced one by one.
  EXPECT_EQ(contracts::decode_contract_data(details).details.longName, "\xC6\xBB" U_FFFD U_FFFD U_FFFD U_FFFD "\xCB\xBE-APPLE INC");

  // A number field that is not a number names its text readably.
  auto bad = message(payload, wire::in::ERR_MSG, {"2", "\xFF" "7"});
  try {
    session::decode_error(bad);
    FAIL() << "an id of \\xFF7 was read";
  } catch (const wire::WireError& e) {
    // The message quotes a field that starts with FF, so this passes only if the quoted bytes were
    // made valid before they went into what().
    EXPECT_TRUE(wire::is_utf8(e.what())) << e.what();
  }
}

#undef U_FFFD

}  // namespace
}  // namespace tws::testing
