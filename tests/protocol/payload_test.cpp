/*
 * Checks the payload readers in runtime against parsed JSON. Each refusal case pairs a payload, a
 * reader built from member, required_number, optional_text or refuse_nul_texts, and the exact
 * PayloadError text, which names the member, what was expected and what came. The last tests show
 * that null and absent members fall back to defaults and that payloads without NUL pass.
 */
#include "agent/runtime/payload.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <functional>
#include <limits>
#include <string>

namespace {

namespace json = boost::json;

// A value the agent cannot use fails with one message shape, whatever reads it.
struct Refusal {
  const char* payload;
  std::function<void(const json::value&)> read;
  const char* message;
};

class PayloadRefusals : public ::testing::TestWithParam<Refusal> {};

// A reader that returns counts as a failure; an exception of another type escapes the catch and
// gtest reports it as a failure too.
TEST_P(PayloadRefusals, NameTheMemberWhatWasExpectedAndWhatCame) {
  const Refusal& c = GetParam();
  try {
    c.read(json::parse(c.payload));
    ADD_FAILURE() << c.payload << " was accepted";
  } catch (const runtime::PayloadError& e) {
    EXPECT_EQ(std::string(e.what()), c.message) << c.payload;
  }
}

// number_of looks the member up before requiring a number, so an absent member is refused as no
// such member rather than as a wrong kind.
const auto number_of = [](const char* name) {
  return [name](const json::value& p) { runtime::required_number(runtime::member(p, name), name); };
};
const auto text_of = [](const char* name) {
  return [name](const json::value& p) { runtime::optional_text(p, name); };
};

// A payload that is not an object is refused before any member is read, and a NUL nested inside
// orders is reported under the top-level member name.
INSTANTIATE_TEST_SUITE_P(
    Reader, PayloadRefusals,
    ::testing::Values(
        Refusal{R"({"quantity": "abc"})", number_of("quantity"),
                R"(payload member "quantity": expected a number, got "abc")"},
        Refusal{R"({"price": null})", number_of("price"), R"(payload member "price": expected a number, got null)"},
        Refusal{R"({"price": true})", number_of("price"), R"(payload member "price": expected a number, got true)"},
        Refusal{R"({})", number_of("price"), R"(payload member "price": expected a value, got no such member)"},
        Refusal{R"({"symbol": ["AAPL"]})", text_of("symbol"),
                R"(payload member "symbol": expected a text or a number, got ["AAPL"])"},
        Refusal{R"({"symbol": "AA\u0000PL"})", text_of("symbol"),
                R"(payload member "symbol": expected a text without NUL characters, got "AA\u0000PL")"},
        Refusal{R"([1, 2])", text_of("symbol"), R"(payload: expected an object, got [1, 2])"},
        Refusal{R"("AAPL")", text_of("symbol"), R"(payload: expected an object, got "AAPL")"},
        Refusal{R"({"orders": [{"action": "B\u0000UY"}]})", runtime::refuse_nul_texts,
                R"(payload member "orders": expected a text without NUL characters, got "B\u0000UY")"},
        Refusal{R"({"a\u0000b": 1})", runtime::refuse_nul_texts,
                R"(payload: expected member names without NUL characters, got "a\u0000b")"}));

TEST(PayloadReader, AbsentAndNullMembersLeaveFieldsUnset) {
  // max() marks the fallback, so equality proves that null and absent members both return it
  // untouched.
  constexpr double unset = std::numeric_limits<double>::max();
  const json::value payload = json::parse(R"({"strike": null, "right": null, "quantity": 5, "symbol": 7.5})");
  EXPECT_EQ(runtime::optional_number(payload, "strike", unset), unset);
  EXPECT_EQ(runtime::optional_number(payload, "absent", unset), unset);
  EXPECT_EQ(runtime::optional_number(payload, "quantity", unset), 5.0);
  EXPECT_EQ(runtime::optional_text(payload, "right"), "");
  EXPECT_EQ(runtime::optional_text(payload, "absent"), "");
  // A number where the broker takes a text travels as its JSON text.
  EXPECT_EQ(runtime::optional_text(payload, "symbol"), "7.5");
}

// Nested arrays and objects without NUL pass, and so does a bare null payload.
TEST(PayloadReader, AcceptsRequestsWithoutNul) {
  EXPECT_NO_THROW(runtime::refuse_nul_texts(json::parse(R"({"orders": [{"action": "BUY"}], "symbol": "AAPL"})")));
  EXPECT_NO_THROW(runtime::refuse_nul_texts(json::parse("null")));
}

}  // namespace
