#include "agent/orders/order_kinds.hpp"

#include <utility>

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

broker::Order stop_limit_order(std::string action, double quantity, double stop_price, double limit_price) {
  broker::Order order = order_of_type("STP LMT", std::move(action), quantity);
  order.auxPrice = stop_price;
  order.lmtPrice = limit_price;
  return order;
}

}  // namespace orders
