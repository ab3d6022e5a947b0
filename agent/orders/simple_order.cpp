/*
 * Places one order of a single type. simple_order maps the order_type text to a market, limit,
 * stop, stop-limit or trailing-stop record, or to an error reply when a needed price is missing or
 * the type is unknown. place_simple_order sends the record and waits a second. It then reports the
 * id and whatever status fields the handle holds by then, giving null for each when no status has
 * arrived.
 */
#include "agent/orders/simple_order.hpp"

#include <boost/json/object.hpp>

#include <chrono>
#include <optional>
#include <variant>

#include "agent/orders/order_kinds.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/pause.hpp"
#include "agent/runtime/payload.hpp"

namespace orders {

namespace json = boost::json;
using runtime::is_empty;
using runtime::is_missing;
using runtime::member;

namespace {

constexpr std::chrono::milliseconds SETTLE_TIME{1000};
constexpr const char* TRAIL_REQUIRED = "Trail amount or percent required for trailing stop orders";

double price_of(const json::value& payload, std::string_view name) {
  return runtime::required_number(member(payload, name), name);
}

// A trailing stop carries either an amount (in auxPrice) or a percentage; the
// amount wins when both are given.
std::variant<broker::Order, runtime::Reply> trailing_stop(const json::value& payload) {
  // is_missing and is_empty are different checks: members that are present but empty pass this
  // first test and are refused by the final else. For example, trail_amount 0.5 with trail_percent
  // 2 sets auxPrice to 0.5 and leaves trailingPercent at its default.
  if (is_missing(payload, "trail_amount") && is_missing(payload, "trail_percent"))
    return runtime::error_reply(TRAIL_REQUIRED);
  broker::Order order;
  order.action = order_action(payload);
  order.totalQuantity = order_quantity(payload);
  order.orderType = "TRAIL";
  if (!is_empty(payload, "trail_amount")) {
    order.auxPrice = price_of(payload, "trail_amount");
  } else if (!is_empty(payload, "trail_percent")) {
    order.trailingPercent = price_of(payload, "trail_percent");
  } else {
    return runtime::error_reply(TRAIL_REQUIRED);
  }
  return order;
}

std::variant<broker::Order, runtime::Reply> simple_order(const json::value& payload, const json::value& order_type) {
  const json::string* type = order_type.if_string();
  if (type && *type == "MKT") return market_order(order_action(payload), order_quantity(payload));
  if (type && *type == "LMT") {
    // Only a missing member is refused here; a price present with another kind of value goes on to
    // price_of.
    if (is_missing(payload, "price")) return runtime::error_reply("Limit price required for limit orders");
    return limit_order(order_action(payload), order_quantity(payload), price_of(payload, "price"));
  }
  if (type && *type == "STP") {
    if (is_missing(payload, "stop_price")) return runtime::error_reply("Stop price required for stop orders");
    return stop_order(order_action(payload), order_quantity(payload), price_of(payload, "stop_price"));
  }
  // The request spells this type STP_LMT with an underscore, while stop_limit_order sends the
  // broker's "STP LMT".
  if (type && *type == "STP_LMT") {
    if (is_missing(payload, "stop_price") || is_missing(payload, "price"))
      return runtime::error_reply("Stop and limit prices required for stop-limit orders");
    return stop_limit_order(order_action(payload), order_quantity(payload), price_of(payload, "stop_price"),
                            price_of(payload, "price"));
  }
  if (type && *type == "TRAIL") return trailing_stop(payload);
  return runtime::error_reply("Unknown order type: " + runtime::render(order_type));
}

// field is a pointer to an OrderStatus member, so one helper serves status, filled, remaining and
// avgFillPrice, each becoming a JSON value built from that member.
json::value status_or_null(const broker::OrderHandle& handle, auto field) {
  if (!handle.orderStatus) return nullptr;
  return json::value(*handle.orderStatus.*field);
}

}  // namespace

broker::Awaitable<runtime::Reply> place_simple_order(broker::BrokerClient& ib, const json::value& payload,
                                                     const broker::Contract& contract, const json::value& order_type) {
  auto built = simple_order(payload, order_type);
  if (auto* refusal = std::get_if<runtime::Reply>(&built)) co_return std::move(*refusal);

  // The order is moved out of the variant, and built is not used after this.
  const auto handle = ib.placeOrder(contract, std::get<broker::Order>(std::move(built)));
  // Status updates land on the handle while we wait.
  co_await runtime::pause(SETTLE_TIME);

  co_return json::object{{"type", "order"},
                         {"data", json::object{{"order_id", handle->order.orderId},
                                               {"status", status_or_null(*handle, &broker::OrderStatus::status)},
                                               {"filled", status_or_null(*handle, &broker::OrderStatus::filled)},
                                               {"remaining", status_or_null(*handle, &broker::OrderStatus::remaining)},
                                               {"avg_fill_price",
                                                status_or_null(*handle, &broker::OrderStatus::avgFillPrice)}}}};
}

}  // namespace orders
