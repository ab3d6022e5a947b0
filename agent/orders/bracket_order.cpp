/*
 * Builds a bracket from a held limit entry at the rounded price and up to two exit legs on the
 * opposite side, a take-profit limit and a stop-loss stop, each a percentage away from the entry
 * and all sharing one OCA group. The parent is placed first so that its order id can be stamped on
 * each leg as parentId. Only the last leg is transmitted, which releases the whole set. The pauses
 * after each placement give status updates time to reach the parent's handle before the reply
 * reads its status.
 */
#include "agent/orders/bracket_order.hpp"

#include <boost/json/object.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "agent/orders/order_kinds.hpp"
#include "agent/runtime/numbers.hpp"
#include "agent/runtime/pause.hpp"
#include "agent/runtime/payload.hpp"

namespace orders {

namespace json = boost::json;
using runtime::is_empty;

namespace {

constexpr std::chrono::milliseconds AFTER_PARENT{500};
constexpr std::chrono::milliseconds AFTER_LEG{300};

// Any entry side other than BUY, in any letter case, counts as a sell.
bool is_buy_entry(const json::value& payload) {
  const json::value* action = runtime::find_member(payload, "action");
  if (!action) throw runtime::PayloadError("action", "a text");
  const json::string* text = action->if_string();
  if (!text) throw runtime::PayloadError("action", "a text", *action);
  std::string upper(*text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper == "BUY";
}

// The percentage is applied to the rounded entry, in this order of operations.
double away_from(double entry, const json::value& payload, std::string_view pct_member, bool above) {
  // Example: entry 100.00 on a BUY with take_profit_pct 5 gives 100 × 1.05 = 105.00, and
  // stop_loss_pct 2 gives 100 × 0.98 = 98.00; on a SELL the same 5 gives 95.00.
  const double fraction = runtime::required_number(runtime::member(payload, pct_member), pct_member) / 100;
  return runtime::round2(entry * (above ? 1 + fraction : 1 - fraction));
}

// The order is taken by value and its parentId is cleared here, because the parent's real id is
// only known after the parent is placed, and the loop below sets it.
broker::Order leg(broker::Order order, const std::string& group) {
  order.ocaGroup = group;
  order.ocaType = 1;
  order.parentId = 0;
  return order;
}

}  // namespace

broker::Awaitable<runtime::Reply> place_bracket_order(broker::BrokerClient& ib, const json::value& payload,
                                                      const broker::Contract& contract) {
  if (is_empty(payload, "price"))
    co_return runtime::error_reply("Entry price required for bracket orders. Use 'at market' for market orders.");
  const double entry = runtime::round2(runtime::required_number(runtime::member(payload, "price"), "price"));
  const double quantity = order_quantity(payload);

  broker::Order parent = limit_order(order_action(payload), quantity, entry);
  parent.transmit = false;

  const std::string group = group_name("Bracket_");
  const bool take_profit = !is_empty(payload, "take_profit_pct");
  const bool stop_loss = !is_empty(payload, "stop_loss_pct");
  std::vector<broker::Order> legs;
  if (take_profit || stop_loss) {
    // A bracket with no exit legs never calls is_buy_entry, so only that case may leave action
    // absent; with legs, a missing or non-text action throws.
    const bool buy = is_buy_entry(payload);
    const std::string exit_side = buy ? "SELL" : "BUY";
    if (take_profit)
      legs.push_back(leg(limit_order(exit_side, quantity, away_from(entry, payload, "take_profit_pct", buy)), group));
    if (stop_loss)
      legs.push_back(leg(stop_order(exit_side, quantity, away_from(entry, payload, "stop_loss_pct", !buy)), group));
  } else {
    // Held with nothing after it to release it, the parent would never reach the
    // market; alone it goes out transmitted.
    parent.transmit = true;
  }

  const auto parent_handle = ib.placeOrder(contract, parent);
  co_await runtime::pause(AFTER_PARENT);

  // Each leg takes its parentId from the id that the parent's handle carries after placeOrder.
  const int parent_id = parent_handle->order.orderId;
  for (std::size_t i = 0; i < legs.size(); ++i) {
    legs[i].parentId = parent_id;
    // The last leg releases the parent and every leg with it.
    legs[i].transmit = i + 1 == legs.size();
    ib.placeOrder(contract, legs[i]);
    co_await runtime::pause(AFTER_LEG);
  }

  const auto& status = parent_handle->orderStatus;
  co_return json::object{
      {"type", "order"},
      {"data", json::object{{"order_id", parent_handle->order.orderId},
                            {"status", status ? json::value(status->status) : json::value(nullptr)},
                            {"order_type", "bracket"},
                            {"take_profit", runtime::member_or(payload, "take_profit_pct", nullptr)},
                            {"stop_loss", runtime::member_or(payload, "stop_loss_pct", nullptr)},
                            {"message", fmt::format("Bracket order placed. Parent: {}", parent_handle->order.orderId)}}}};
}

}  // namespace orders
