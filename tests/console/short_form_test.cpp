/*
 * Checks console::parse_line, which turns one typed console line into the JSON request to send,
 * into no request at all, or into a thrown ParseError. Four parameterized suites cover accepted
 * lines, compared as serialized text; blank and comment lines that give no request; refused lines,
 * whose error text must contain a given phrase; and $last references resolved against a fixed
 * previous reply. All suites but the reference one pass nullptr as the previous reply, so a $last
 * in their lines has nothing to resolve against and is refused.
 */
#include "short_form.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace json = boost::json;

// One accepted line and the exact request it must become.
struct Case {
  std::string line;
  std::string expected;  // the request as JSON text; compared member order included
};

// Serialized text tells 150 from 150.0 and keeps member order, which == on values
// would not check.
std::string canonical(const json::value& value) { return json::serialize(value); }

// Each Case value becomes its own test instance.
class ShortFormRequests : public ::testing::TestWithParam<Case> {};

TEST_P(ShortFormRequests, TurnIntoTheRequestToSend) {
  const Case& c = GetParam();
  // Passing nullptr means there is no previous reply to resolve references against.
  const auto request = console::parse_line(c.line, nullptr);
  ASSERT_TRUE(request.has_value()) << c.line;
  // Both sides go through the same serializer, so a member typed as 150 must come out as an
  // integer and one typed as 150.0 as a double, in the same order as typed.
  EXPECT_EQ(canonical(*request), canonical(json::parse(c.expected))) << c.line;
}

// The cases show the rules: surrounding blanks are trimmed; the first word is the action and each
// name=value joins the payload in typed order; JSON-shaped numbers and literals keep their type,
// so -2.5e3 becomes -2500.0; quoted values follow JSON string escapes; a bare "s=" gives an empty
// text; a bracketed value is read as JSON; 18446744073709551615, the largest unsigned 64-bit
// value, keeps every digit; and a line that starts with { or [ is sent exactly as typed.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShortFormRequests,
    ::testing::Values(
        Case{"get_positions", R"({"action": "get_positions", "payload": {}})"},
        Case{"  get_positions \t", R"({"action": "get_positions", "payload": {}})"},
        Case{"place_order symbol=AAPL action=BUY quantity=10 order_type=LMT price=150",
             R"({"action": "place_order", "payload": {"symbol": "AAPL", "action": "BUY",
                 "quantity": 10, "order_type": "LMT", "price": 150}})"},
        Case{"x price=150.0 small=-2.5e3 zero=0 neg=-7",
             R"({"action": "x", "payload": {"price": 150.0, "small": -2500.0, "zero": 0, "neg": -7}})"},
        Case{"x a=true b=false c=null",
             R"({"action": "x", "payload": {"a": true, "b": false, "c": null}})"},
        // Words that only look like numbers or literals stay texts.
        Case{"x a=07 b=1. c=+5 d=- e=1e f=True g=NaN h=0x1F",
             R"({"action": "x", "payload": {"a": "07", "b": "1.", "c": "+5", "d": "-",
                 "e": "1e", "f": "True", "g": "NaN", "h": "0x1F"}})"},
        Case{R"(backtest_strategy prompt="Buy AAPL when the 20-day SMA crosses above the 50-day SMA")",
             R"({"action": "backtest_strategy",
                 "payload": {"prompt": "Buy AAPL when the 20-day SMA crosses above the 50-day SMA"}})"},
        Case{R"(x s="say \"hi\" = ok" t="\u00e9" u="10")",
             R"({"action": "x", "payload": {"s": "say \"hi\" = ok", "t": "\u00e9", "u": "10"}})"},
        Case{R"(x duration="1 Y" s=)", R"({"action": "x", "payload": {"duration": "1 Y", "s": ""}})"},
        Case{R"(place_order symbol=AAPL order_structure=oca orders=[{"action": "BUY", "price": 10.125}, {"action": "SELL", "order_type": "MKT"}] quantity=5)",
             R"({"action": "place_order", "payload": {"symbol": "AAPL", "order_structure": "oca",
                 "orders": [{"action": "BUY", "price": 10.125}, {"action": "SELL", "order_type": "MKT"}],
                 "quantity": 5}})"},
        // Brackets inside quoted texts do not close the value.
        Case{R"(x f={"a": [1, {"b": "]}"}]} g=2)",
             R"({"action": "x", "payload": {"f": {"a": [1, {"b": "]}"}]}, "g": 2}})"},
        Case{"x big=18446744073709551615",
             R"({"action": "x", "payload": {"big": 18446744073709551615}})"},
        // Raw JSON goes as typed: no payload is added, and a non-object is allowed.
        Case{R"({"action": "get_positions"})", R"({"action": "get_positions"})"},
        Case{R"(  {"payload": {"symbol": "AAPL"}, "action": "get_market_data"}  )",
             R"({"payload": {"symbol": "AAPL"}, "action": "get_market_data"})"},
        Case{"[1, 2]", "[1, 2]"}));

// Lines that are empty, blank, or comments starting with # (after optional blanks) must give no
// request and must not throw.
class LinesWithoutRequest : public ::testing::TestWithParam<std::string> {};

TEST_P(LinesWithoutRequest, SendNothing) {
  EXPECT_FALSE(console::parse_line(GetParam(), nullptr).has_value());
}

INSTANTIATE_TEST_SUITE_P(Lines, LinesWithoutRequest,
                         ::testing::Values("", "   ", "\t\r\n", "# connect first",
                                           "   # indented comment"));

// message_part only has to appear somewhere in the error text, not match it whole.
struct Refusal {
  std::string line;
  std::string message_part;
};

class RefusedLines : public ::testing::TestWithParam<Refusal> {};

// A line that parses, even to no request, fails the test; an exception other than ParseError
// escapes the try and also fails it.
TEST_P(RefusedLines, AreExplainedAndNotSent) {
  const Refusal& r = GetParam();
  try {
    const auto request = console::parse_line(r.line, nullptr);
    ADD_FAILURE() << r.line << " was accepted as "
                  << (request ? json::serialize(*request) : std::string("nothing"));
  } catch (const console::ParseError& e) {
    EXPECT_NE(std::string(e.what()).find(r.message_part), std::string::npos)
        << r.line << " -> " << e.what();
  }
}

// Refusals cover repeated names, words without "=", a line whose first word is already name=value,
// empty or malformed names, unclosed quotes (an escaped quote does not close), unbalanced or
// invalid JSON values, text stuck to the end of a value, broken raw JSON, and $last with no
// previous reply.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLines,
    ::testing::Values(Refusal{"x symbol=AAPL symbol=MSFT", "\"symbol\" is given twice"},
                      Refusal{"get_market_data AAPL", "expected name=value, found \"AAPL\""},
                      Refusal{"symbol=AAPL", "starts with the action name"},
                      Refusal{"x =5", "without a name"},
                      Refusal{"x sym-bol=1", "not a member name"},
                      Refusal{R"(x s="open)", "no closing quote"},
                      Refusal{R"(x s="a\")", "no closing quote"},
                      Refusal{"x l=[1, 2", "not closed"},
                      Refusal{"x l=[1,,2]", "not valid JSON"},
                      Refusal{R"(x s="a"b)", "unexpected text after the value of s"},
                      Refusal{"x l=[1]]", "unexpected text after the value of l"},
                      Refusal{R"({"action": )", "not valid JSON"},
                      Refusal{"x r=$last", "no previous reply"}));

// One reference line and either the value the payload member r must get or, when expected_value is
// empty, the phrase its refusal must contain.
struct Reference {
  std::string line;
  std::string expected_value;  // of the payload member r, or empty when refused
  std::string message_part;
};

class ReferencesToTheLastReply : public ::testing::TestWithParam<Reference> {};

TEST_P(ReferencesToTheLastReply, TakeTheNamedPart) {
  // The previous reply every case resolves against; its data array holds two orders, so only
  // indexes 0 and 1 exist.
  const json::value last = json::parse(
      R"({"type": "open_orders", "data": [{"order_id": 7, "limit_price": 150.0}, {"order_id": 9}]})");
  const Reference& r = GetParam();
  // An empty expected_value selects the refusal branch; no accepted case here expects an empty
  // text.
  if (r.expected_value.empty()) {
    try {
      console::parse_line(r.line, &last);
      ADD_FAILURE() << r.line << " was accepted";
    } catch (const console::ParseError& e) {
      EXPECT_NE(std::string(e.what()).find(r.message_part), std::string::npos)
          << r.line << " -> " << e.what();
    }
    // The refusal branch ends the case, so the acceptance checks below never see a refused line.
    return;
  }
  const auto request = console::parse_line(r.line, &last);
  ASSERT_TRUE(request.has_value());
  // Only member r is compared, so the action and any other payload members are not checked here.
  EXPECT_EQ(canonical(request->at("payload").at("r")), canonical(json::parse(r.expected_value)))
      << r.line;
}

// After $last, dot-separated steps walk the reply, with a number indexing an array:
// $last.data.1.order_id goes to data, then element 1 ({"order_id": 9}), then 9. An index past the
// end, a negative or non-digit index, a step into a text, a missing key, or an empty step from a
// trailing or doubled dot is refused naming that step; a quoted "$last.type" stays plain text; and
// a word that only starts with $last is an unknown reference.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReferencesToTheLastReply,
    ::testing::Values(
        Reference{"cancel_order r=$last.data.1.order_id", "9", ""},
        Reference{"x r=$last.data.0.limit_price", "150.0", ""},
        Reference{"x r=$last.type", R"("open_orders")", ""},
        Reference{"x r=$last.data.0", R"({"order_id": 7, "limit_price": 150.0})", ""},
        Reference{"x r=$last",
                  R"({"type": "open_orders", "data": [{"order_id": 7, "limit_price": 150.0}, {"order_id": 9}]})",
                  ""},
        Reference{"x r=\"$last.type\"", R"("$last.type")", ""},
        Reference{"x r=$last.data.2.order_id", "", "no \"2\" there"},
        Reference{"x r=$last.data.-1", "", "no \"-1\" there"},
        Reference{"x r=$last.data.1x", "", "no \"1x\" there"},
        Reference{"x r=$last.type.x", "", "no \"x\" there"},
        Reference{"x r=$last.missing", "", "no \"missing\" there"},
        Reference{"x r=$last.", "", "no \"\" there"},
        Reference{"x r=$last..data", "", "no \"\" there"},
        Reference{"x r=$lastx", "", "unknown reference $lastx"},
        Reference{"x r=$previous.data", "", "unknown reference $previous.data"}));

}  // namespace
