/*
 * Tests broker::get_positions and broker::get_open_orders against a fake broker holding prepared
 * positions and order handles. Replies are compared as exact JSON text, which pins the member
 * order, the number formatting and the defaults used when an order has no status. The handlers run
 * with the link down and print nothing, and the rows keep the client's order.
 */
#include <boost/json/value.hpp>
#include <gtest/gtest.h>

#include <memory>

#include "agent/broker/position_actions.hpp"
#include "fake_broker.hpp"
#include "run_on_loop.hpp"

namespace {

using testing_support::FakeBroker;
using testing_support::printed_by;
using testing_support::reply_text;
namespace json = boost::json;

// Both handlers are called with a JSON null payload, which the expected replies show they do not
// read.
const json::value absent_payload = nullptr;

broker::Contract stock(std::string symbol, std::string exchange = "SMART", std::string currency = "USD") {
  broker::Contract contract;
  contract.symbol = std::move(symbol);
  contract.secType = "STK";
  contract.exchange = std::move(exchange);
  contract.currency = std::move(currency);
  return contract;
}

// Wraps an order and its optional status in a shared handle for an AAPL stock; a nullopt status
// produces the no-status row.
std::shared_ptr<broker::OrderHandle> handle(broker::Order order, std::optional<broker::OrderStatus> status) {
  return std::make_shared<broker::OrderHandle>(broker::OrderHandle{stock("AAPL"), std::move(order), std::move(status)});
}

// Whole-number position and cost (100, 150) come out as 100.0 and 150.0; -2.5 and 0.125 keep their
// fractions.
TEST(Positions, RowsWithPositionAndCostAsFloatingPointWithoutALineOrALinkTest) {
  FakeBroker ib;
  ib.connected = false;
  ib.positions = {{"DU1", stock("AAPL", "NASDAQ"), 100, 150}, {"DU2", stock("SAP", "IBIS", "EUR"), -2.5, 0.125}};
  std::string reply;
  const std::string out = printed_by([&] { reply = reply_text([&] { return broker::get_positions(ib, absent_payload); }); });
  EXPECT_EQ(reply,
            R"({"type": "positions", "data": [)"
            R"({"symbol": "AAPL", "position": 100.0, "avg_cost": 150.0, "currency": "USD", "account": "DU1", "exchange": "NASDAQ"}, )"
            R"({"symbol": "SAP", "position": -2.5, "avg_cost": 0.125, "currency": "EUR", "account": "DU2", "exchange": "IBIS"}]})");
  EXPECT_EQ(out, "");
}

TEST(Positions, NoneGiveAnEmptyList) {
  FakeBroker ib;
  EXPECT_EQ(reply_text([&] { return broker::get_positions(ib, absent_payload); }), R"({"type": "positions", "data": []})");
  EXPECT_EQ(reply_text([&] { return broker::get_open_orders(ib, absent_payload); }),
            R"({"type": "open_orders", "data": []})");
}

struct OpenOrderCase {
  const char* name;
  std::shared_ptr<broker::OrderHandle> order;
  const char* row;
};

class OpenOrderRow : public ::testing::TestWithParam<OpenOrderCase> {};

TEST_P(OpenOrderRow, MembersInOrderWithTheirConversions) {
  FakeBroker ib;
  // Disconnected on purpose: open orders answer without any connection check.
  ib.connected = false;
  ib.open_orders = {GetParam().order};
  std::string reply;
  const std::string out =
      printed_by([&] { reply = reply_text([&] { return broker::get_open_orders(ib, absent_payload); }); });
  EXPECT_EQ(reply, std::string(R"({"type": "open_orders", "data": [)") + GetParam().row + "]}");
  EXPECT_EQ(out, "");
}

broker::Order limit_buy() {
  broker::Order order;
  order.orderId = 7;
  order.action = "BUY";
  order.totalQuantity = 10;
  order.orderType = "LMT";
  order.lmtPrice = 150.5;
  order.auxPrice = 0;
  order.tif = "DAY";
  return order;
}

broker::Order trailing_leg() {
  broker::Order order;
  order.orderId = 9;
  order.action = "SELL";
  order.totalQuantity = 10;
  order.orderType = "TRAIL";
  order.lmtPrice = 0;
  order.auxPrice = 1.5;
  order.tif = "GTC";
  order.parentId = 7;
  return order;
}

// Without a status, filled is the integer 0 and status reads Unknown. With a status, filled comes
// from it as a float (0.0, 4.0) and remaining does too (6.0). avg_fill_price stays the integer 0
// until it is non-zero (150.25). limit_price comes from lmtPrice and stop_price from auxPrice.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenOrderRow,
    ::testing::Values(
        OpenOrderCase{"without_status", handle(limit_buy(), std::nullopt),
                      R"({"order_id": 7, "symbol": "AAPL", "action": "BUY", "quantity": 10.0, "filled": 0, )"
                      R"("remaining": 10.0, "order_type": "LMT", "limit_price": 150.5, "stop_price": 0.0, )"
                      R"("status": "Unknown", "avg_fill_price": 0, "currency": "USD", "tif": "DAY", "parent_id": 0})"},
        OpenOrderCase{"unfilled_status", handle(limit_buy(), broker::OrderStatus{"Submitted", 0, 10, 0}),
                      R"({"order_id": 7, "symbol": "AAPL", "action": "BUY", "quantity": 10.0, "filled": 0.0, )"
                      R"("remaining": 10.0, "order_type": "LMT", "limit_price": 150.5, "stop_price": 0.0, )"
                      R"("status": "Submitted", "avg_fill_price": 0, "currency": "USD", "tif": "DAY", "parent_id": 0})"},
        OpenOrderCase{"part_filled", handle(limit_buy(), broker::OrderStatus{"Submitted", 4, 6, 150.25}),
                      R"({"order_id": 7, "symbol": "AAPL", "action": "BUY", "quantity": 10.0, "filled": 4.0, )"
                      R"("remaining": 6.0, "order_type": "LMT", "limit_price": 150.5, "stop_price": 0.0, )"
                      R"("status": "Submitted", "avg_fill_price": 150.25, "currency": "USD", "tif": "DAY", "parent_id": 0})"},
        OpenOrderCase{"trailing_leg_of_a_parent", handle(trailing_leg(), broker::OrderStatus{"PreSubmitted", 0, 10, 0}),
                      R"({"order_id": 9, "symbol": "AAPL", "action": "SELL", "quantity": 10.0, "filled": 0.0, )"
                      R"("remaining": 10.0, "order_type": "TRAIL", "limit_price": 0.0, "stop_price": 1.5, )"
                      R"("status": "PreSubmitted", "avg_fill_price": 0, "currency": "USD", "tif": "GTC", "parent_id": 7})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenOrders, KeepTheClientsOrder) {
  FakeBroker ib;
  broker::Order second = limit_buy();
  second.orderId = 3;
  ib.open_orders = {handle(limit_buy(), std::nullopt), handle(second, std::nullopt)};
  const std::string reply = reply_text([&] { return broker::get_open_orders(ib, absent_payload); });
  // Order 7 appears before order 3, so rows follow the client's list order, not the order ids.
  EXPECT_LT(reply.find(R"("order_id": 7)"), reply.find(R"("order_id": 3)"));
}

}  // namespace
