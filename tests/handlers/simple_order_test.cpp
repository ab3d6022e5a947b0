/*
 * Checks the place_order handler against a FakeBroker, with no live TWS involved. Table-driven
 * cases send payload texts through run_order_cases, and expect_cases compares each reply text and
 * each recorded placed-order line. The remaining tests each run one handler call on its own loop.
 * They check the one-second pause before the reply, the console lines around the contract lookup,
 * the not-connected and non-object payload paths, and that broker failures escape as exceptions.
 * Each FakeBroker is set up before the handler runs: connected, status_on_place, qualify_answer
 * and fail() decide what the handler sees.
 */
#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>

#include "order_cases.hpp"

namespace {

using namespace testing_support;
namespace json = boost::json;

// Expected reply for the status built at 142. {"Submitted", 0, 10, 0} becomes status "Submitted",
// filled 0.0, remaining 10.0 and avg_fill_price 0.0, with order_id 1 in every case that places an
// order.
const std::string SUBMITTED =
    R"({"type": "order", "data": {"order_id": 1, "status": "Submitted", "filled": 0.0, "remaining": 10.0, "avg_fill_price": 0.0}})";

// Builds the expected error reply by plain concatenation, so `text` must contain no quote or
// backslash, or it would not match the writer's escaping.
std::string error(const std::string& text) { return R"({"error": ")" + text + R"("})"; }

// Shared by the three trailing-stop cases with no usable trail: a zero amount alone, a null
// amount, and a null amount with an empty-text percent.
const std::string TRAIL_REQUIRED = error("Trail amount or percent required for trailing stop orders");

// Every case at once: each pays its one-second pause in parallel with the others.
TEST(SimpleOrder, EachOrderTypeBuildsItsOrderOrItsError) {
  // Each case holds a name, the payload text, the expected reply text and the expected
  // placed-order lines. A stop order puts stop_price in aux and ignores price, which is why price
  // 1 still gives lmt=unset. A trailing order takes a non-zero trail_amount as aux and otherwise
  // trail_percent as pct. Type and structure names match case-sensitively, and an unknown
  // structure answers null. An expected reply of "" marks payloads the handler refuses by raising.
  const std::vector<OrderCase> cases = {
      {"market_by_default", R"({"symbol": "AAPL", "action": "BUY", "quantity": 10})", SUBMITTED,
       {"BUY 10 MKT lmt=unset aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"limit_price_not_rounded", R"({"symbol": "AAPL", "action": "BUY", "quantity": 10, "order_type": "LMT", "price": 100.456})",
       SUBMITTED, {"BUY 10 LMT lmt=100.456 aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"limit_at_zero", R"({"symbol": "AAPL", "action": "SELL", "quantity": 10, "order_type": "LMT", "price": 0})",
       SUBMITTED, {"SELL 10 LMT lmt=0 aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"limit_price_null", R"({"symbol": "AAPL", "order_type": "LMT", "price": null})",
       error("Limit price required for limit orders"), {}},
      {"limit_price_absent", R"({"symbol": "AAPL", "order_type": "LMT"})", error("Limit price required for limit orders"), {}},
      {"stop", R"({"symbol": "AAPL", "action": "SELL", "quantity": 10, "order_type": "STP", "stop_price": 95, "price": 1})",
       SUBMITTED, {"SELL 10 STP lmt=unset aux=95 pct=unset transmit=1 parent=0 oca=|0"}},
      {"stop_without_stop_price", R"({"symbol": "AAPL", "order_type": "STP", "price": 95})",
       error("Stop price required for stop orders"), {}},
      {"stop_limit", R"({"symbol": "AAPL", "action": "BUY", "quantity": 10, "order_type": "STP_LMT", "stop_price": 99.5, "price": 100})",
       SUBMITTED, {"BUY 10 STP LMT lmt=100 aux=99.5 pct=unset transmit=1 parent=0 oca=|0"}},
      {"stop_limit_without_stop", R"({"symbol": "AAPL", "order_type": "STP_LMT", "price": 100})",
       error("Stop and limit prices required for stop-limit orders"), {}},
      {"stop_limit_without_limit", R"({"symbol": "AAPL", "order_type": "STP_LMT", "stop_price": 99.5, "price": null})",
       error("Stop and limit prices required for stop-limit orders"), {}},
      {"trail_amount_wins", R"({"symbol": "AAPL", "action": "SELL", "quantity": 10, "order_type": "TRAIL", "trail_amount": 1.5, "trail_percent": 2})",
       SUBMITTED, {"SELL 10 TRAIL lmt=unset aux=1.5 pct=unset transmit=1 parent=0 oca=|0"}},
      {"trail_zero_amount_takes_percent", R"({"symbol": "AAPL", "action": "SELL", "quantity": 10, "order_type": "TRAIL", "trail_amount": 0, "trail_percent": 2})",
       SUBMITTED, {"SELL 10 TRAIL lmt=unset aux=unset pct=2 transmit=1 parent=0 oca=|0"}},
      {"trail_zero_amount_alone", R"({"symbol": "AAPL", "order_type": "TRAIL", "trail_amount": 0})", TRAIL_REQUIRED, {}},
      {"trail_neither", R"({"symbol": "AAPL", "order_type": "TRAIL", "trail_amount": null})", TRAIL_REQUIRED, {}},
      {"trail_both_empty", R"({"symbol": "AAPL", "order_type": "TRAIL", "trail_amount": null, "trail_percent": ""})",
       TRAIL_REQUIRED, {}},
      {"type_in_other_case", R"({"symbol": "AAPL", "order_type": "mkt"})", error("Unknown order type: mkt"), {}},
      {"type_null", R"({"symbol": "AAPL", "order_type": null})", error("Unknown order type: null"), {}},
      {"type_number", R"({"symbol": "AAPL", "order_type": 5})", error("Unknown order type: 5"), {}},
      {"side_and_size_missing_go_unset", R"({"symbol": "AAPL"})", SUBMITTED,
       {" unset MKT lmt=unset aux=unset pct=unset transmit=1 parent=0 oca=|0"}},
      {"structure_in_other_case", R"({"symbol": "AAPL", "order_structure": "Simple"})", "null", {}},
      {"structure_null", R"({"symbol": "AAPL", "order_structure": null})", "null", {}},
      {"quantity_as_text_refused", R"({"symbol": "AAPL", "action": "BUY", "quantity": "10"})", "", {}},
      {"price_as_text_refused", R"({"symbol": "AAPL", "order_type": "LMT", "price": "100"})", "", {}},
      {"trail_amount_as_list_refused", R"({"symbol": "AAPL", "order_type": "TRAIL", "trail_amount": [1]})", "", {}},
      {"action_as_list_refused", R"({"symbol": "AAPL", "action": ["BUY"]})", "", {}},
      {"nul_in_any_text_refused", R"({"symbol": "AAPL", "action": "BUY\u0000X", "quantity": 1})", "", {}},
  };
  // The status the fake reports for every placement, in the order status, filled, remaining,
  // average fill price, matching SUBMITTED.
  const broker::OrderStatus status{"Submitted", 0, 10, 0};
  // All cases run on one loop, so their pauses overlap instead of running one after another.
  const auto runs = run_order_cases(cases, status);
  expect_cases(cases, runs);
  // runs.back() depends on the NUL case staying last in the table; a case added after it would
  // make this check look at a different run.
  EXPECT_TRUE(runs.back().ib->calls.empty()) << "a NUL text must be refused before the contract lookup";
}

TEST(SimpleOrder, ReplyIsReadFromTheHandleAfterTheOneSecondPause) {
  FakeBroker ib;
  // The handle starts at PreSubmitted and the timer changes it to Filled at 500 ms. A Filled reply
  // therefore shows the handler reads the handle after its pause, not at placement.
  ib.status_on_place = broker::OrderStatus{"PreSubmitted", 0, 10, 0};
  const json::value payload = json::parse(R"({"symbol": "AAPL", "action": "BUY", "quantity": 10})");

  boost::asio::io_context loop;
  std::string reply;
  const auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point answered;
  boost::asio::co_spawn(loop, orders::place_order(ib, payload), [&](std::exception_ptr, runtime::Reply r) {
    reply = runtime::write_json(r);
    answered = std::chrono::steady_clock::now();
  });
  // TWS fills the order half-way through the pause.
  boost::asio::steady_timer fill(loop, std::chrono::milliseconds(500));
  // at(0) throws if no order was placed within the first 500 ms.
  fill.async_wait([&](auto) { ib.placed.at(0).handle->orderStatus = broker::OrderStatus{"Filled", 10, 0, 101.25}; });
  ::testing::internal::CaptureStdout();
  loop.run();
  ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(reply,
            R"({"type": "order", "data": {"order_id": 1, "status": "Filled", "filled": 10.0, "remaining": 0.0, "avg_fill_price": 101.25}})");
  // Measured both from the fake's placement time and from the start, so the full second must pass
  // after placing, not just since the coroutine began.
  EXPECT_GE(answered - ib.placed.at(0).at, std::chrono::milliseconds(1000));
  EXPECT_GE(answered - started, std::chrono::milliseconds(1000));
}

// With no status given to run_order_cases, the handle has no status when the pause ends. Every
// status member is written as null, yet the order is still placed.
TEST(SimpleOrder, WithoutAnyStatusFromTwsTheStatusMembersAreNull) {
  const std::vector<OrderCase> cases = {
      {"no_status_yet", R"({"symbol": "AAPL", "action": "BUY", "quantity": 10})",
       R"({"type": "order", "data": {"order_id": 1, "status": null, "filled": null, "remaining": null, "avg_fill_price": null}})",
       {"BUY 10 MKT lmt=unset aux=unset pct=unset transmit=1 parent=0 oca=|0"}}};
  expect_cases(cases, run_order_cases(cases));
}

TEST(PlaceOrder, HeadLinesAndContractLookupInOrder) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract& asked) {
    broker::Contract found = asked;
    found.exchange = "NASDAQ";
    return std::vector<broker::Contract>{found};
  };
  const json::value payload = json::parse(R"({"symbol": "AAPL", "order_structure": "other", "note": "é"})");
  std::string reply;
  const std::string out = printed_by([&] { reply = reply_text([&] { return orders::place_order(ib, payload); }); });
  EXPECT_EQ(reply, "null");
  EXPECT_EQ(out,
            "⚙️ Placing order: {\"symbol\": \"AAPL\", \"order_structure\": \"other\", \"note\": \"\\u00e9\"}\n"
            "🔍 Finding contract for AAPL...\n"
            "✅ Found contract: AAPL @ NASDAQ\n");
  EXPECT_TRUE(ib.placed.empty());
}

// Whatever the payload is, even null or a list, the first line echoes it and the not-connected
// error follows with no broker call at all.
TEST(PlaceOrder, NotLinkedAnswersAfterTheFirstLineWithoutLookup) {
  for (const char* text : {R"({"symbol": "AAPL"})", "null", "[1, 2]"}) {
    FakeBroker ib;
    ib.connected = false;
    const json::value payload = json::parse(text);
    std::string reply;
    const std::string out = printed_by([&] { reply = reply_text([&] { return orders::place_order(ib, payload); }); });
    EXPECT_EQ(reply, R"({"error": "Not connected to TWS"})") << text;
    EXPECT_EQ(out, std::string("⚙️ Placing order: ") + text + "\n") << text;
    EXPECT_TRUE(ib.calls.empty()) << text;
  }
}

// When linked, a payload that is not a JSON object makes the handler raise instead of answer,
// still before any broker call.
TEST(PlaceOrder, PayloadThatIsNoObjectFailsBeforeLookupWhenLinked) {
  for (const char* text : {"null", "[1, 2]", "\"AAPL\""}) {
    FakeBroker ib;
    const json::value payload = json::parse(text);
    printed_by([&] { EXPECT_ANY_THROW(reply_text([&] { return orders::place_order(ib, payload); })) << text; });
    EXPECT_TRUE(ib.calls.empty()) << text;
  }
}

// An empty lookup result is answered with the error naming the symbol. No found-contract line is
// printed and no order is placed.
TEST(PlaceOrder, ContractNotFoundIsAnsweredUnchangedAndNothingPlaced) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract&) { return std::vector<broker::Contract>{}; };
  const json::value payload = json::parse(R"({"symbol": "ZZZZ", "order_type": "LMT", "price": 1})");
  std::string reply;
  const std::string out = printed_by([&] { reply = reply_text([&] { return orders::place_order(ib, payload); }); });
  EXPECT_EQ(reply, R"({"error": "No contract found for ZZZZ"})");
  EXPECT_EQ(out.find("✅"), std::string::npos);
  EXPECT_TRUE(ib.placed.empty());
}

// fail() makes the fake's placeOrder throw. The handler lets this escape as std::runtime_error
// rather than turning it into an error reply.
TEST(PlaceOrder, PlacingFailurePropagates) {
  FakeBroker ib;
  ib.fail("placeOrder", "link lost");
  const json::value payload = json::parse(R"({"symbol": "AAPL", "action": "BUY", "quantity": 1})");
  printed_by([&] { EXPECT_THROW(reply_text([&] { return orders::place_order(ib, payload); }), std::runtime_error); });
}

// The order goes to the contract the lookup returned, with its conId and primaryExchange, not to
// the one built from the payload.
TEST(PlaceOrder, OrdersGoToTheResolvedContract) {
  FakeBroker ib;
  ib.qualify_answer = [](const broker::Contract& asked) {
    broker::Contract found = asked;
    found.conId = 265598;
    found.primaryExchange = "NASDAQ";
    return std::vector<broker::Contract>{found};
  };
  const json::value payload = json::parse(R"({"symbol": "AAPL", "action": "BUY", "quantity": 1})");
  printed_by([&] { reply_text([&] { return orders::place_order(ib, payload); }); });
  ASSERT_EQ(ib.placed.size(), 1u);
  EXPECT_EQ(ib.placed[0].contract.conId, 265598);
  EXPECT_EQ(ib.placed[0].contract.primaryExchange, "NASDAQ");
}

}  // namespace
