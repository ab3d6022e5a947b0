/*
 * Drives runtime::handle_action through a fake broker and checks three things for each action
 * name: the exact reply text, the console lines printed and the broker operations recorded. A
 * parameterised table covers each action with the link up or down. It shows which handlers print
 * their line before answering not-connected, which answer with no connection check, and that names
 * differing in case, spacing or JSON kind answer null. Three further tests cover the scanner when
 * linked, a handler failure passing through unchanged, and a backtest reaching the historical-data
 * row.
 */
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "agent/runtime/dispatcher.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace {

using testing_support::FakeBroker;
using testing_support::printed_by;
using testing_support::reply_text;
namespace json = boost::json;

// One row of the routing table; name also becomes the generated test name through the lambda
// passed to INSTANTIATE_TEST_SUITE_P.
struct RouteCase {
  const char* name;
  const char* action;   // JSON text of the action
  const char* payload;  // JSON text of the payload
  bool linked;
  const char* reply;    // exact reply text; "" when the handler raises
  const char* printed;  // exact console output
  const char* calls;    // broker operations the handler recorded, space-separated
};

// Joins recorded calls with single spaces and no trailing separator, so an empty list gives "" and
// {"connect"} gives "connect", matching the calls column exactly.
std::string joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const auto& call : calls) text += (text.empty() ? "" : " ") + call;
  return text;
}

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, NameLeadsToItsHandlerWithTheGuardInItsPlace) {
  const RouteCase& c = GetParam();
  FakeBroker ib;
  ib.connected = c.linked;
  // Any contract lookup raises here. The market_data row relies on this: it expects a failure with
  // both of its lines printed and "qualifyContract" as the only recorded call.
  ib.fail("qualifyContract", "no lookups in this test");
  const json::value action = json::parse(c.action);
  const json::value payload = json::parse(c.payload);
  std::string reply;
  std::string failure;
  // The try sits inside printed_by so the console output is still captured when the handler
  // raises.
  const std::string out = printed_by([&] {
    try {
      reply = reply_text([&] { return runtime::handle_action(ib, action, payload); });
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  // When the check fails, failure and reply are streamed into the message, so a mismatch shows
  // what came back instead.
  if (*c.reply) {
    EXPECT_EQ(reply, c.reply) << failure;
  } else {
    EXPECT_FALSE(failure.empty()) << "answered " << reply;
  }
  EXPECT_EQ(out, c.printed);
  EXPECT_EQ(joined(ib.calls), c.calls);
}

// The reply guarded handlers give when the fake broker reports it is not connected.
const char* NOT_CONNECTED = R"({"error": "Not connected to TWS"})";

INSTANTIATE_TEST_SUITE_P(
    Table, Route,
    ::testing::Values(
        RouteCase{"connect", R"("connect_ibkr")", "{}", false, R"({"status": "Connected to IBKR"})",
                  "⚙️ Connecting to TWS...\n", "connect"},
        RouteCase{"connect_when_linked", R"("connect_ibkr")", "null", true, R"({"status": "Already connected to TWS"})",
                  "⚙️ Connecting to TWS...\n", ""},
        RouteCase{"disconnect", R"("disconnect")", "[]", true, R"({"status": "Disconnected from TWS"})",
                  "⚙️ Disconnecting from TWS...\n", "disconnect"},
        RouteCase{"account_summary_unguarded", R"("get_account_summary")", "5", false,
                  R"({"type": "account", "data": []})", "⚙️ Running account summary\n", "requestAccountSummary"},
        RouteCase{"pnl_guarded_after_its_line", R"("get_pnl")", "{}", false, NOT_CONNECTED, "⚙️ Getting PnL...\n", ""},
        RouteCase{"pnl_when_linked", R"("get_pnl")", "{}", true,
                  R"({"type": "pnl", "data": {"message": "No PnL data available"}})", "⚙️ Getting PnL...\n",
                  "requestAccountSummary"},
        RouteCase{"positions_unguarded", R"("get_positions")", "null", false, R"({"type": "positions", "data": []})", "",
                  ""},
        RouteCase{"open_orders_unguarded", R"("get_open_orders")", "{}", false, R"({"type": "open_orders", "data": []})",
                  "", ""},
        RouteCase{"cancel_order_unguarded", R"("cancel_order")", R"({"order_id": 3})", false,
                  R"({"error": "Order 3 not found"})", "", ""},
        RouteCase{"cancel_all_unguarded", R"("cancel_all_orders")", "null", false,
                  R"({"status": "success", "message": "Cancelled 0 orders"})", "", ""},
        RouteCase{"place_order_guarded_after_its_line", R"("place_order")", R"({"symbol": "AAPL"})", false,
                  NOT_CONNECTED, "⚙️ Placing order: {\"symbol\": \"AAPL\"}\n", ""},
        RouteCase{"historical_guarded_after_its_line", R"("get_historical_data")", R"({"symbol": "AAPL"})", false,
                  NOT_CONNECTED, "⚙️ Getting historical data for AAPL\n", ""},
        RouteCase{"fundamentals_guarded_after_its_line", R"("get_fundamentals")", R"({"symbol": "AAPL"})", false,
                  NOT_CONNECTED, "⚙️ Getting fundamentals for AAPL\n", ""},
        RouteCase{"market_data_unguarded", R"("get_market_data")", R"({"symbol": "AAPL"})", false, "",
                  "💲 Fetching quote for AAPL...\n🔍 Finding contract for AAPL...\n", "qualifyContract"},
        RouteCase{"scan_guarded_before_any_line", R"("scan_market")", "{}", false, NOT_CONNECTED, "", ""},
        RouteCase{"name_in_capitals", R"("GET_POSITIONS")", "{}", true, "null", "", ""},
        RouteCase{"name_with_leading_space", R"(" get_positions")", "{}", true, "null", "", ""},
        RouteCase{"name_with_trailing_space", R"("get_positions ")", "{}", true, "null", "", ""},
        RouteCase{"unknown_name", R"("buy_everything")", "{}", true, "null", "", ""},
        RouteCase{"null_action", "null", "{}", true, "null", "", ""},
        RouteCase{"numeric_action", "9", "{}", true, "null", "", ""},
        RouteCase{"list_action", R"(["get_positions"])", "{}", true, "null", "", ""},
        RouteCase{"object_action", R"({"get_positions": 1})", "{}", true, "null", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the recorded broker call is checked here; the reply and printed lines are discarded.
TEST(Dispatcher, ScanMarketWhenLinkedRunsTheScanner) {
  FakeBroker ib;
  const json::value action = "scan_market";
  const json::value payload = json::parse(R"({"num_results": 0})");
  printed_by([&] { reply_text([&] { return runtime::handle_action(ib, action, payload); }); });
  EXPECT_EQ(joined(ib.calls), "requestScannerData");
}

// The fake raises std::runtime_error "link lost" from requestAccountSummary, and handle_action
// must let it escape with that message rather than turn it into an error reply.
TEST(Dispatcher, HandlerFailuresPassThroughUnchanged) {
  FakeBroker ib;
  ib.fail("requestAccountSummary", "link lost");
  const json::value action = "get_account_summary";
  const json::value payload = json::object{};
  printed_by([&] {
    try {
      reply_text([&] { return runtime::handle_action(ib, action, payload); });
      ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "link lost");
    }
  });
}

// The backtest fetches its bars through the dispatcher: the inner request runs
// the historical-data row with its own line and guard.
TEST(Dispatcher, BacktestDispatchesTheHistoricalRequestThroughTheSameTable) {
  // With the link down, the inner historical request answers not-connected, and the backtest then
  // raises instead of replying.
  FakeBroker ib;
  ib.connected = false;
  const json::value action = "backtest_strategy";
  const json::value payload = json::parse(R"({"prompt": "Buy AAPL when RSI is below 30, sell when RSI is above 70"})");
  const std::string out = printed_by([&] {
    // Unlinked, the inner request answers not-connected, which holds no bars.
    EXPECT_ANY_THROW(reply_text([&] { return runtime::handle_action(ib, action, payload); }));
  });
  // rfind at position 0 checks that the output starts with the backtest line; the next find checks
  // that the historical-data line appears somewhere after it.
  EXPECT_EQ(out.rfind("⚙️ Running backtest...\n", 0), 0u) << out;
  EXPECT_NE(out.find("⚙️ Getting historical data for "), std::string::npos) << out;
  // No recorded calls shows that the inner request stopped at its guard before any broker
  // operation.
  EXPECT_TRUE(ib.calls.empty());
}

}  // namespace
