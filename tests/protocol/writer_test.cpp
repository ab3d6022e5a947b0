#include "agent/runtime/json_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "same_json.hpp"

namespace {

namespace json = boost::json;
using protocol_test::kInf;
using protocol_test::ordered;
using runtime::JsonError;
using runtime::write_json;

// The value to write and the only text accepted for it, compared byte for byte.
struct WriteCase {
  json::value value;
  std::string expected;
};

// Prints the expected text to name a failing row, since a json::value would otherwise appear as
// raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.expected; }

class WritesText : public testing::TestWithParam<WriteCase> {};

TEST_P(WritesText, ExactlyAsTheBackendExpects) {
  EXPECT_EQ(write_json(GetParam().value), GetParam().expected);
}

// The two-argument overload appends, so the prefix must still stand unchanged in front of the
// written text.
TEST_P(WritesText, AppendingAfterWhatIsThere) {
  std::string out = "reply: ";
  write_json(GetParam().value, out);
  EXPECT_EQ(out, "reply: " + GetParam().expected);
}


// Integers are written in full at both ends of the int64 and uint64 ranges, and NaN and the
// infinities use the same tokens the reader accepts.
INSTANTIATE_TEST_SUITE_P(
    Scalars, WritesText,
    testing::Values(WriteCase{nullptr, "null"}, WriteCase{true, "true"},
                    WriteCase{false, "false"}, WriteCase{std::int64_t{5}, "5"},
                    WriteCase{std::int64_t{-5}, "-5"}, WriteCase{std::int64_t{0}, "0"},
                    WriteCase{std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
                    WriteCase{std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
                    WriteCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                    WriteCase{kInf, "Infinity"}, WriteCase{-kInf, "-Infinity"}));

INSTANTIATE_TEST_SUITE_P(
    Doubles, WritesText,
    testing::Values(WriteCase{150.0, "150.0"}, WriteCase{100.0, "100.0"}, WriteCase{0.1, "0.1"},
                    WriteCase{0.0, "0.0"}, WriteCase{-0.0, "-0.0"}, WriteCase{250.75, "250.75"},
                    WriteCase{0.0001, "0.0001"}, WriteCase{0.00012, "0.00012"},
                    WriteCase{1e-05, "1e-05"}, WriteCase{-1.5e-07, "-1.5e-07"},
                    WriteCase{1e16, "1e+16"}, WriteCase{1.5e16, "1.5e+16"},
                    WriteCase{1e22, "1e+22"}, WriteCase{123456789012345678.0, "1.2345678901234568e+17"},
                    WriteCase{9999999999999998.0, "9999999999999998.0"},
                    WriteCase{1234567890123456.0, "1234567890123456.0"},
                    WriteCase{0.1 + 0.2, "0.30000000000000004"},
                    WriteCase{185.12, "185.12"}, WriteCase{1e100, "1e+100"},
                    WriteCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                    WriteCase{5e-324, "5e-324"}, WriteCase{2.2250738585072014e-308, "2.2250738585072014e-308"},
                    // Few decimals, near where the short-decimal path hands over.
                    WriteCase{0.5, "0.5"}, WriteCase{1234.5678, "1234.5678"},
                    WriteCase{0.0002, "0.0002"}, WriteCase{0.00015, "0.00015"},
                    WriteCase{99999.99990000001, "99999.99990000001"},
                    WriteCase{1125899906842623.0, "1125899906842623.0"},
                    WriteCase{112589990684262.4, "112589990684262.4"},
                    WriteCase{11258999068426.24, "11258999068426.24"}));

INSTANTIATE_TEST_SUITE_P(
    Strings, WritesText,
    testing::Values(
        WriteCase{"plain ~ text / slash", R"("plain ~ text / slash")"},
        WriteCase{"\" \\", R"("\" \\")"},
        WriteCase{"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        WriteCase{json::string("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
        WriteCase{"caf\xc3\xa9", R"("caf\u00e9")"},
        WriteCase{"\xe2\x82\xac", R"("\u20ac")"},
        WriteCase{"\xef\xbf\xbf", R"("\uffff")"},
        WriteCase{"\xf0\x9f\x94\x8c", R"("\ud83d\udd0c")"},
        WriteCase{"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},
        // A lone code unit kept by the reader goes back out as its escape.
        WriteCase{"\xed\xa0\x80", R"("\ud800")"},
        WriteCase{"\xf0\x9f\x94\x8c Connected", R"("\ud83d\udd0c Connected")"}));

// Members and elements are separated by ", ", keys by ": ", empty containers are written as {} and
// [], and keys are escaped just like values.
INSTANTIATE_TEST_SUITE_P(
    Containers, WritesText,
    testing::Values(
        WriteCase{ordered({{"status", "Disconnected from TWS"}}),
                  R"({"status": "Disconnected from TWS"})"},
        WriteCase{ordered({{"type", "positions"}, {"data", json::array{}}}),
                  R"({"type": "positions", "data": []})"},
        WriteCase{json::object{}, "{}"},
        WriteCase{json::array{1, 2.5, "x", nullptr, json::array{}},
                  R"([1, 2.5, "x", null, []])"},
        // Members keep the order in which they were added.
        WriteCase{ordered({{"z", 1}, {"a", ordered({{"y\n", true}, {"b", false}})}}),
                  R"({"z": 1, "a": {"y\n": true, "b": false}})"}));

// Each parameter is a byte string that write_json must not write.
class RefusesToWrite : public testing::TestWithParam<std::string> {};

TEST_P(RefusesToWrite, TextThatIsNotUtf8) {
  EXPECT_THROW(write_json(json::value(GetParam())), JsonError);
  json::object keyed;
  // The same bytes used as an object key must also be refused, so keys pass the same UTF-8 check
  // as string values.
  keyed[GetParam()] = 1;
  EXPECT_THROW(write_json(keyed), JsonError);
}

TEST_P(RefusesToWrite, LeavingTheOutputAsItWas) {
  std::string out = "before";
  // The valid "ok" comes before the bad element, yet out must still read "before", so a failed
  // write leaves no partial text behind.
  EXPECT_THROW(write_json(json::array{"ok", json::value(GetParam())}, out), JsonError);
  EXPECT_EQ(out, "before");
}

// Each entry is invalid UTF-8, either alone or after valid ASCII.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, RefusesToWrite,
    testing::Values("\xff", "a\x80", "\xc3", "\xc3(", "\xc0\x80", "\xe0\x80\x80", "\xe2\x82",
                    "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
                    "\xf0\x9f\x94"));

}  // namespace
