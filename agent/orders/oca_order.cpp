/*
 * Places a one-cancels-all set from the payload's orders list, where each entry becomes a limit or
 * market order. All entries are built before any is sent. create_oca_order then stamps them with
 * one group name and holds all but the last. They are placed in list order with a pause after
 * each, so the one transmitted order goes out after the held ones, and the reply lists the ids
 * their handles carry.
 */
#include "agent/orders/oca_order.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <fmt/format.h>

#include <chrono>
#include <variant>

#include "agent/orders/order_kinds.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/numbers.hpp"
#include "agent/runtime/pause.hpp"
#include "agent/runtime/payload.hpp"

namespace orders {

namespace json = boost::json;

namespace {

constexpr std::chrono::milliseconds AFTER_EACH{500};

constexpr std::string_view ORDER_LIST = "a list of order objects";

// Returns the built order, or a ready error reply when order_type is unknown. An entry that is not
// an object throws, and a missing order_type means LMT.
std::variant<broker::Order, runtime::Reply> oca_entry(const json::value& entry) {
  if (!entry.is_object()) throw runtime::PayloadError("orders", ORDER_LIST, entry);
  const json::value order_type = runtime::member_or(entry, "order_type", "LMT");
  // Every entry's price is rounded, even where a market order will not use it.
  const double price = runtime::round2(runtime::required_number(runtime::member_or(entry, "price", 0), "price"));
  const json::string* type = order_type.if_string();
  if (type && *type == "LMT") return limit_order(order_action(entry), order_quantity(entry), price);
  if (type && *type == "MKT") return market_order(order_action(entry), order_quantity(entry));
  return runtime::error_reply("Unsupported order type for OCA: " + runtime::render(order_type));
}

}  // namespace

std::vector<broker::Order> create_oca_order(std::vector<broker::Order> orders) {
  const std::string group = group_name("OCA_");
  for (std::size_t i = 0; i < orders.size(); ++i) {
    orders[i].ocaGroup = group;
    orders[i].ocaType = 1;
    orders[i].transmit = i + 1 == orders.size();
  }
  return orders;
}

broker::Awaitable<runtime::Reply> place_oca_order(broker::BrokerClient& ib, const json::value& payload,
                                                  const broker::Contract& contract) {
  const json::value entries = runtime::member_or(payload, "orders", json::array());
  if (runtime::is_empty_value(entries)) co_return runtime::error_reply("Orders list required for OCA orders");
  if (!entries.is_array()) throw runtime::PayloadError("orders", ORDER_LIST, entries);

  // Every entry is built before the first is placed, so a refused entry places nothing.
  std::vector<broker::Order> built;
  for (const json::value& entry : entries.get_array()) {
    auto order = oca_entry(entry);
    // The first refused entry ends the request with its own reply; the orders built so far are
    // dropped and nothing has been placed.
    if (auto* refusal = std::get_if<runtime::Reply>(&order)) co_return std::move(*refusal);
    built.push_back(std::get<broker::Order>(std::move(order)));
  }

  json::array order_ids;
  for (const broker::Order& order : create_oca_order(std::move(built))) {
    // Ids are recorded from the handles placeOrder returns, in the same order as the payload's
    // list.
    order_ids.push_back(ib.placeOrder(contract, order)->order.orderId);
    co_await runtime::pause(AFTER_EACH);
  }

  // The count is taken before order_ids is moved into the reply.
  const std::size_t count = order_ids.size();
  co_return json::object{{"type", "order"},
                         {"data", json::object{{"order_ids", std::move(order_ids)},
                                               {"status", "submitted"},
                                               {"order_type", "oca"},
                                               {"message", fmt::format("OCA order placed with {} orders", count)}}}};
}

}  // namespace orders
