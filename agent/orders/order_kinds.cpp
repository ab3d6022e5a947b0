/*
 * Builds broker order records of each supported type through order_of_type, which sets type, side
 * and quantity. Each builder then adds the price field its type uses: lmtPrice for a limit and
 * auxPrice for a stop trigger. The file also reads action and quantity from a payload and forms
 * time-stamped OCA group names.
 */
#include "agent/orders/order_kinds.hpp"

#include <chrono>
#include <utility>

#include "agent/runtime/payload.hpp"

namespace orders {

namespace {

broker::Order order_of_type(std::string type, std::string action, double quantity) {
  broker::Order order;
  order.orderType = std::move(type);
  order.action = std::move(action);
  order.totalQuantity = quantity;
  return order;
}

}  // namespace

broker::Order market_order(std::string action, double quantity) {
  return order_of_type("MKT", std::move(action), quantity);
}

broker::Order limit_order(std::string action, double quantity, double limit_price) {
  broker::Order order = order_of_type("LMT", std::move(action), quantity);
  order.lmtPrice = limit_price;
  return order;
}

broker::Order stop_order(std::string action, double quantity, double stop_price) {
  broker::Order order = order_of_type("STP", std::move(action), quantity);
  order.auxPrice = stop_price;
  return order;
}

// Both prices are set, with auxPrice holding the stop trigger and lmtPrice the limit that applies
// once the stop triggers.
broker::Order stop_limit_order(std::string action, double quantity, double stop_price, double limit_price) {
  broker::Order order = order_of_type("STP LMT", std::move(action), quantity);
  order.auxPrice = stop_price;
  order.lmtPrice = limit_price;
  return order;
}

std::string order_action(const boost::json::value& source) { return runtime::optional_text(source, "action"); }

double order_quantity(const boost::json::value& source) {
  // A missing quantity yields broker::UNSET_DOUBLE, so the order reaches the broker with no size
  // set.
  return runtime::optional_number(source, "quantity", broker::UNSET_DOUBLE);
}

std::string group_name(std::string_view prefix) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::string(prefix) + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace orders
