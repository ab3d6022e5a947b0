/*
 * Builds the positions and open-orders replies from what the broker client already holds, awaiting
 * no request. Each PositionRow and each OrderHandle becomes one flat JSON object. An open order's
 * row merges the order's own fields with its last status, when one has arrived.
 */
#include "agent/broker/position_actions.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace broker {

namespace json = boost::json;

namespace {

json::object position_row(const PositionRow& row) {
  return {{"symbol", row.contract.symbol},
          {"position", row.position},
          {"avg_cost", row.avgCost},
          {"currency", row.contract.currency},
          {"account", row.account},
          {"exchange", row.contract.exchange}};
}

json::object open_order_row(const OrderHandle& handle) {
  const Order& order = handle.order;
  const std::optional<OrderStatus>& status = handle.orderStatus;
  // Without a status the row shows nothing filled; a zero average fill price is
  // reported as the whole number 0 either way.
  json::value filled = 0;
  // Without a status the whole ordered quantity counts as remaining, e.g. an order of 100 shows
  // filled 0 and remaining 100.
  json::value remaining = order.totalQuantity;
  json::value avg_fill_price = 0;
  if (status) {
    filled = status->filled;
    remaining = status->remaining;
    if (status->avgFillPrice != 0.0) avg_fill_price = status->avgFillPrice;
  }
  // "status" reads "Unknown" when no status has arrived. limit_price and stop_price are lmtPrice
  // and auxPrice as stored, whatever the order type.
  return {{"order_id", order.orderId},
          {"symbol", handle.contract.symbol},
          {"action", order.action},
          {"quantity", order.totalQuantity},
          {"filled", std::move(filled)},
          {"remaining", std::move(remaining)},
          {"order_type", order.orderType},
          {"limit_price", order.lmtPrice},
          {"stop_price", order.auxPrice},
          {"status", status ? json::value(status->status) : json::value("Unknown")},
          {"avg_fill_price", std::move(avg_fill_price)},
          {"currency", handle.contract.currency},
          {"tif", order.tif},
          {"parent_id", order.parentId}};
}

}  // namespace

Awaitable<runtime::Reply> get_positions(BrokerClient& ib, const json::value&) {
  json::array rows;
  for (const PositionRow& row : ib.currentPositions()) rows.push_back(position_row(row));
  co_return json::object{{"type", "positions"}, {"data", std::move(rows)}};
}

Awaitable<runtime::Reply> get_open_orders(BrokerClient& ib, const json::value&) {
  json::array rows;
  // Each element is dereferenced, so each must point to a live handle for the whole loop.
  for (const auto& handle : ib.currentOpenOrders()) rows.push_back(open_order_row(*handle));
  co_return json::object{{"type", "open_orders"}, {"data", std::move(rows)}};
}

}  // namespace broker
