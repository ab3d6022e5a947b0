// Each order structure placed through the agent and the TWS client against tws-sim:
// the simulator's journal shows exactly what reached "TWS", and the agent's other
// actions show the resting orders, the cancels and the fills.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <regex>
#include <string>
#include <thread>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

namespace json = boost::json;

// A linked agent beside a simulator whose market holds still.
struct OrderSession {
  // sim is declared before session, so the simulator is built first and torn down last; the body
  // then connects the agent and expects the connected reply before any test step runs.
  OrderSession() : sim(7497, {"--flat"}) { EXPECT_EQ(session.ask(kConnect), kConnected); }
  // Wraps the payload in a place_order request and returns the agent's parsed reply.
  json::object place(const std::string& payload) { return parse(session.ask(request("place_order", payload))); }
  Simulator sim;
  AgentSession session;
};

// A price field as the simulator received it: "" when unset.
std::string field(const json::object& order, const char* name) {
  // at throws when the member is absent, so every checked field must be in the journal entry; a
  // string comes back as its text, any other value as serialized JSON, which price() can then
  // parse.
  const json::value& v = order.at(name);
  if (v.is_string()) return std::string(v.as_string());
  return json::serialize(v);
}

// std::stod throws std::invalid_argument on the empty text of an unset field, so this is only
// called once the expected value is known to be set.
double price(const json::object& order, const char* name) { return std::stod(field(order, name)); }

// One order as the simulator journal should record it; prices are texts so that "" can mean unset,
// and ocaType 0 means the order must carry no OCA group.
struct Expected {
  std::string action;
  std::string orderType;
  std::string lmtPrice;  // "" for unset, else compared by value
  std::string auxPrice;
  std::string trailingPercent;
  bool transmit;
  bool has_parent;
  int ocaType;
};

// Checks one journal entry against want; parent_id and group are the values generated in this run,
// which the caller reads back from the agent's reply or the journal.
void expect_order(const json::object& got, const Expected& want, int parent_id, const std::string& group) {
  // Adds the whole received order to every failure reported below.
  SCOPED_TRACE(json::serialize(got));
  EXPECT_EQ(field(got, "action"), want.action);
  EXPECT_EQ(field(got, "orderType"), want.orderType);
  for (auto [name, value] : {std::pair{"lmtPrice", want.lmtPrice}, std::pair{"auxPrice", want.auxPrice},
                             std::pair{"trailingPercent", want.trailingPercent}}) {
    // Set prices are compared as doubles, so a journal value of 150.46 matches however the number
    // was written; unset ones must be exactly empty.
    if (value.empty()) {
      EXPECT_EQ(field(got, name), "") << name;
    } else {
      EXPECT_DOUBLE_EQ(price(got, name), std::stod(value)) << name;
    }
  }
  EXPECT_EQ(got.at("transmit").as_bool(), want.transmit);
  // An order without a parent must carry parentId 0.
  EXPECT_EQ(got.at("parentId").to_number<int>(), want.has_parent ? parent_id : 0);
  EXPECT_EQ(got.at("ocaType").to_number<int>(), want.ocaType);
  // The group is checked only for orders in an OCA group; every other order must have an empty
  // ocaGroup.
  EXPECT_EQ(field(got, "ocaGroup"), want.ocaType ? group : std::string());
}

TEST(OrdersE2e, BracketLegsReachTwsHeldUntilTheLastWithRoundedPrices) {
  OrderSession s;
  // A SELL bracket: the 150.456 entry is rounded to 150.46, the take-profit leg sits 10% lower and
  // the stop 5% higher, about 135.41 and 157.98 after rounding to cents.
  const auto reply = s.place(R"({"symbol": "AAPL", "order_structure": "bracket", "action": "SELL", "quantity": 10, )"
                             R"("price": 150.456, "take_profit_pct": 10, "stop_loss_pct": 5})");
  const auto& data = reply.at("data").as_object();
  EXPECT_EQ(reply.at("type").as_string(), "order");
  EXPECT_EQ(data.at("order_type").as_string(), "bracket");
  const int parent = data.at("order_id").to_number<int>();
  EXPECT_EQ(data.at("message").as_string(), "Bracket order placed. Parent: " + std::to_string(parent));

  // The checks below rely on the three entries arriving as parent, take profit, stop; fewer than
  // three within five seconds stop the test at the ASSERT.
  const auto placed = s.sim.journal.wait_for("placeOrder", 3, 5s);
  ASSERT_EQ(placed.size(), 3u);
  // The group name is read from a child leg because the parent goes out with ocaType 0 and no
  // group; only the name's shape is checked.
  const std::string group = field(placed[1], "ocaGroup");
  EXPECT_TRUE(std::regex_match(group, std::regex("Bracket_[0-9]+"))) << group;
  EXPECT_EQ(placed[0].at("orderId").to_number<int>(), parent);
  // The first two legs go out with transmit false and only the stop with transmit true, so the
  // structure is released as a whole with its last leg.
  expect_order(placed[0], {"SELL", "LMT", "150.46", "", "", false, false, 0}, parent, group);
  expect_order(placed[1], {"BUY", "LMT", "135.41", "", "", false, true, 1}, parent, group);
  expect_order(placed[2], {"BUY", "STP", "", "157.98", "", true, true, 1}, parent, group);
  s.session.expect_clean_interrupt(true);
}

TEST(OrdersE2e, SimpleOrderTypesReachTwsWithTheirPricesUnrounded) {
  OrderSession s;
  const char* payloads[] = {
      R"({"symbol": "MSFT", "action": "BUY", "quantity": 1, "order_type": "STP_LMT", "stop_price": 99.5, "price": 100})",
      R"({"symbol": "MSFT", "action": "SELL", "quantity": 1, "order_type": "TRAIL", "trail_amount": 1.5, "trail_percent": 2})",
      R"({"symbol": "MSFT", "action": "SELL", "quantity": 1, "order_type": "TRAIL", "trail_amount": 0, "trail_percent": 2})",
      R"({"symbol": "MSFT", "action": "BUY", "quantity": 1, "order_type": "LMT", "price": 1.234})",
  };
  for (const char* payload : payloads) {
    const auto reply = s.place(payload);
    EXPECT_EQ(reply.at("type").as_string(), "order") << payload;
  }
  const auto placed = s.sim.journal.wait_for("placeOrder", 4, 5s);
  ASSERT_EQ(placed.size(), 4u);
  // STP_LMT reaches TWS as "STP LMT", with the stop price carried in auxPrice and the limit in
  // lmtPrice.
  expect_order(placed[0], {"BUY", "STP LMT", "100", "99.5", "", true, false, 0}, 0, "");
  // When both are given, a nonzero trail_amount wins: it goes out as auxPrice and trailingPercent
  // stays unset.
  expect_order(placed[1], {"SELL", "TRAIL", "", "1.5", "", true, false, 0}, 0, "");
  // A zero trail_amount counts as absent, so trail_percent is sent instead and auxPrice stays
  // unset.
  expect_order(placed[2], {"SELL", "TRAIL", "", "", "2", true, false, 0}, 0, "");
  // A simple order keeps its price as given: 1.234 is not rounded to cents, unlike a bracket
  // entry.
  expect_order(placed[3], {"BUY", "LMT", "1.234", "", "", true, false, 0}, 0, "");
  s.session.expect_clean_interrupt(true);
}

TEST(OrdersE2e, OcaGroupFillCancelsItsSiblingAndTheFillShowsInPositions) {
  OrderSession s;
  // Two BUY orders sharing one OCA group: a limit at 10.125 for 10 shares and a market order for
  // 5.
  const auto reply = s.place(R"({"symbol": "AAPL", "order_structure": "oca", "orders": [)"
                             R"({"action": "BUY", "quantity": 10, "price": 10.125}, )"
                             R"({"action": "BUY", "quantity": 5, "order_type": "MKT"}]})");
  const auto& data = reply.at("data").as_object();
  EXPECT_EQ(data.at("status").as_string(), "submitted");
  EXPECT_EQ(data.at("message").as_string(), "OCA order placed with 2 orders");
  ASSERT_EQ(data.at("order_ids").as_array().size(), 2u);

  const auto placed = s.sim.journal.wait_for("placeOrder", 2, 5s);
  ASSERT_EQ(placed.size(), 2u);
  const std::string group = field(placed[0], "ocaGroup");
  EXPECT_TRUE(std::regex_match(group, std::regex("OCA_[0-9]+"))) << group;
  // 10.125 is an exact binary tie and rounds to the even hundredth, 10.12; both orders carry
  // ocaType 1 and no parent, and only the last is transmitted.
  expect_order(placed[0], {"BUY", "LMT", "10.12", "", "", false, false, 1}, 0, group);
  expect_order(placed[1], {"BUY", "MKT", "", "", "", true, false, 1}, 0, group);

  // The market order fills at once; its fill cancels the resting limit order.
  std::string positions;
  std::string orders;
  // Polls for up to 30 rounds of 100 ms; a missing reply counts as empty text, and the loop ends
  // once AAPL shows in positions and the open order list is exactly empty.
  for (int i = 0; i < 30; ++i) {
    positions = s.session.ask(R"({"action": "get_positions"})").value_or("");
    orders = s.session.ask(R"({"action": "get_open_orders"})").value_or("");
    if (positions.find("AAPL") != std::string::npos && orders == R"({"type": "open_orders", "data": []})") break;
    std::this_thread::sleep_for(100ms);
  }
  // A position of 5.0 shows that only the market order filled, not the 10-share limit.
  EXPECT_NE(positions.find(R"({"symbol": "AAPL", "position": 5.0, )"), std::string::npos) << positions;
  EXPECT_EQ(orders, R"({"type": "open_orders", "data": []})");
  s.session.expect_clean_interrupt(true);
}

json::array open_orders(AgentSession& session) {
  // Throws if the reply has no data array.
  return parse(session.ask(R"({"action": "get_open_orders"})")).at("data").as_array();
}

TEST(OrdersE2e, RestingBracketIsListedThenWithdrawnByTheCancels) {
  OrderSession s;
  // Far below the market: the parent rests and its legs wait for it.
  const auto reply = s.place(R"({"symbol": "MSFT", "order_structure": "bracket", "action": "BUY", "quantity": 3, )"
                             R"("price": 1, "take_profit_pct": 10, "stop_loss_pct": 5})");
  // With an entry of 1, the SELL legs should rest at a take profit of 1.1 and a stop of 0.95.
  const int parent = reply.at("data").as_object().at("order_id").to_number<int>();

  json::array rows;
  // Polls until the parent and both legs are listed, for up to about three seconds.
  for (int i = 0; i < 30 && rows.size() < 3; ++i) {
    rows = open_orders(s.session);
    if (rows.size() < 3) std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(rows.size(), 3u) << json::serialize(rows);
  int legs = 0;
  for (const auto& value : rows) {
    const auto& row = value.as_object();
    if (row.at("order_id").to_number<int>() == parent) {
      EXPECT_EQ(row.at("parent_id").to_number<int>(), 0);
      EXPECT_DOUBLE_EQ(row.at("limit_price").to_number<double>(), 1.0);
      continue;
    }
    ++legs;
    EXPECT_EQ(row.at("parent_id").to_number<int>(), parent);
    EXPECT_EQ(row.at("action").as_string(), "SELL");
    if (row.at("order_type").as_string() == "STP") EXPECT_DOUBLE_EQ(row.at("stop_price").to_number<double>(), 0.95);
    else EXPECT_DOUBLE_EQ(row.at("limit_price").to_number<double>(), 1.1);
  }
  EXPECT_EQ(legs, 2);

  // Picks the take-profit leg as the LMT row with a nonzero parent_id; -1 if none is listed.
  const int take_profit = [&] {
    for (const auto& value : rows)
      if (value.as_object().at("order_type").as_string() == "LMT" && value.as_object().at("parent_id").to_number<int>())
        return value.as_object().at("order_id").to_number<int>();
    return -1;
  }();
  // The id is sent as a JSON double with a .0 suffix, and the reply repeats it in that form.
  EXPECT_EQ(s.session.ask(request("cancel_order", R"({"order_id": )" + std::to_string(take_profit) + ".0}")),
            R"({"status": "success", "message": "Order )" + std::to_string(take_profit) + R"(.0 cancelled"})");
  const auto cancels = s.sim.journal.wait_for("cancelOrder", 1, 5s);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].at("orderId").to_number<int>(), take_profit);

  // Sleeps before each query because rows still holds the three rows from before the cancel.
  for (int i = 0; i < 30 && rows.size() != 2; ++i) {
    std::this_thread::sleep_for(100ms);
    rows = open_orders(s.session);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(s.session.ask(R"({"action": "cancel_all_orders"})"),
            R"({"status": "success", "message": "Cancelled 2 orders"})");
  for (int i = 0; i < 30 && !rows.empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    rows = open_orders(s.session);
  }
  EXPECT_TRUE(rows.empty()) << json::serialize(rows);
  s.session.expect_clean_interrupt(true);
}

TEST(OrdersE2e, ErrorsAndUnknownStructuresPlaceNothing) {
  OrderSession s;
  // Each malformed or unknown request is paired with the exact reply text; "Simple" is not a known
  // order_structure and the agent answers it with JSON null.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"symbol": "AAPL", "order_type": "LMT"})", R"({"error": "Limit price required for limit orders"})"},
      {R"({"symbol": "AAPL", "order_structure": "bracket", "action": "BUY", "quantity": 1})",
       R"({"error": "Entry price required for bracket orders. Use 'at market' for market orders."})"},
      {R"({"symbol": "AAPL", "order_structure": "oca", "orders": [{"order_type": "STP"}]})",
       R"({"error": "Unsupported order type for OCA: STP"})"},
      {R"({"symbol": "AAPL", "order_structure": "Simple"})", "null"},
      {R"({"symbol": "NOSUCHSYMBOL"})", R"({"error": "No contract found for NOSUCHSYMBOL"})"},
  };
  for (const auto& [payload, expected] : cases)
    EXPECT_EQ(s.session.ask(request("place_order", payload)), expected) << payload;
  EXPECT_TRUE(s.sim.journal.of("placeOrder").empty());
  EXPECT_EQ(s.session.ask(R"({"action": "disconnect"})"), R"({"status": "Disconnected from TWS"})");
  // Once disconnected, place_order is answered with an error instead of reaching the simulator.
  EXPECT_EQ(s.session.ask(request("place_order", R"({"symbol": "AAPL"})")), R"({"error": "Not connected to TWS"})");
  s.session.expect_clean_interrupt(false);
}

}  // namespace
}  // namespace tws_e2e
