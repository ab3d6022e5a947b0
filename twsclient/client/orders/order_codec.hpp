#pragma once
// Orders on the wire: PLACE_ORDER and CANCEL_ORDER as version 176 reads them,
// the open-orders subscription, and TWS's OPEN_ORDER / ORDER_STATUS reports.
#include <string>

#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::orders {

// Every field that broker::Order does not carry goes out with the broker API's
// default for it, so TWS sees the order a stock API client would send.
wire::Encoder encode_place_order(int orderId, const broker::Contract& contract, const broker::Order& order);
// The manual-cancel time stays empty: TWS stamps the cancel itself.
wire::Encoder encode_cancel_order(int orderId);
wire::Encoder encode_open_orders_request();

struct OrderStatusMessage {
  int orderId = 0;
  broker::OrderStatus status;
  long long permId = 0;
  int parentId = 0;
  int clientId = 0;
};
OrderStatusMessage decode_order_status(wire::Decoder& in);

struct OpenOrderMessage {
  broker::Contract contract;
  broker::Order order;
  std::string status;  // TWS's order state at the time of the report
};
OpenOrderMessage decode_open_order(wire::Decoder& in);

}  // namespace tws::orders
