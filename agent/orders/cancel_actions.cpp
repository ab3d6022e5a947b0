#include "agent/orders/cancel_actions.hpp"

#include <boost/json/object.hpp>

#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace orders {

namespace json = boost::json;

namespace {

// By numeric value: 7 and 7.0 both name order 7. A text, a boolean, a list or an
// object names no order.
bool names_order(const json::value& requested, int order_id) {
  switch (requested.kind()) {
    case json::kind::int64: return requested.get_int64() == order_id;
    case json::kind::uint64: return order_id >= 0 && requested.get_uint64() == static_cast<std::uint64_t>(order_id);
    case json::kind::double_: return requested.get_double() == static_cast<double>(order_id);
    default: return false;
  }
}

}  // namespace

broker::Awaitable<runtime::Reply> cancel_order(broker::BrokerClient& ib, const json::value& payload) {
  if (runtime::is_empty(payload, "order_id")) co_return runtime::error_reply("order_id required");
  const json::value& requested = runtime::member(payload, "order_id");
  // The message names the id as the request gave it (7.0 stays 7.0).
  const std::string shown = runtime::render(requested);

  for (const auto& handle : ib.currentOpenOrders()) {
    if (!names_order(requested, handle->order.orderId)) continue;
    ib.cancelOrder(handle->order);
    co_return json::object{{"status", "success"}, {"message", "Order " + shown + " cancelled"}};
  }
  co_return runtime::error_reply("Order " + shown + " not found");
}

broker::Awaitable<runtime::Reply> cancel_all_orders(broker::BrokerClient& ib, const json::value&) {
  int count = 0;
  for (const auto& handle : ib.currentOpenOrders()) {
    // One refused cancel does not stop the others; it only stays out of the count.
    try {
      ib.cancelOrder(handle->order);
      ++count;
    } catch (...) {
    }
  }
  co_return json::object{{"status", "success"}, {"message", "Cancelled " + std::to_string(count) + " orders"}};
}

}  // namespace orders
