/*
 * Holds each order by id and moves it from PreSubmitted to Submitted and then to Filled or
 * Cancelled, against LiveMarket's last price and the position ledger. place validates a ticket and
 * stores it or modifies the live order with that id. A transmitting order releases its
 * parent-child family, activate makes a released order work unless its parent is still unfilled,
 * and evaluate fills it once its type's condition holds. A fill books the position, records an
 * Execution, cancels its OCA group and sibling legs, and activates its own legs. Each state change
 * queues an OrderEvent for take_events.
 */
#include "tws-sim/orders/order_book.hpp"

#include <date/date.h>
#include <date/tz.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tws-sim/market/price_math.hpp"

namespace sim {

namespace {

const char* const kKnownTypes[] = {"MKT", "LMT", "STP", "STP LMT", "TRAIL"};

// Checks run in order, and the first failure is returned. The side is case-sensitive, and !(x > 0)
// also rejects a NaN quantity. TRAIL needs either a trailing amount or a percent.
std::optional<OrderReject> validate(const OrderTicket& t) {
  auto rejected = [](const std::string& reason) {
    return OrderReject{201, "Order rejected - reason:" + reason};
  };
  if (t.instrument == nullptr) return OrderReject{200, "No security definition has been found for the request"};
  if (t.action != "BUY" && t.action != "SELL") return rejected("Invalid side '" + t.action + "'");
  if (t.totalQuantity == kUnset || !(t.totalQuantity > 0)) return OrderReject{434, "The order size cannot be zero."};
  if (std::find(std::begin(kKnownTypes), std::end(kKnownTypes), t.orderType) == std::end(kKnownTypes))
    return OrderReject{387, "Unsupported order type for this exchange and security type."};
  const bool needsLimit = t.orderType == "LMT" || t.orderType == "STP LMT";
  const bool needsStop = t.orderType == "STP" || t.orderType == "STP LMT";
  if (needsLimit && t.lmtPrice == kUnset) return rejected("The limit price is missing");
  if (needsStop && t.auxPrice == kUnset) return rejected("The stop price is missing");
  if (t.orderType == "TRAIL" && t.auxPrice == kUnset && t.trailingPercent == kUnset)
    return rejected("A trailing amount or percent is required");
  return std::nullopt;
}

std::string eastern_time(std::chrono::sys_seconds at) {
  // The tz database turns the UTC instant into New York local time, with daylight saving, so 14:30
  // UTC in winter is written as 09:30:00.
  return date::format("%Y%m%d %H:%M:%S US/Eastern", date::make_zoned("America/New_York", at));
}

}  // namespace

SimOrder* OrderBook::lookup(int orderId) {
  auto it = orders_.find(orderId);
  return it == orders_.end() ? nullptr : &it->second;
}

const SimOrder* OrderBook::find(int orderId) const {
  auto it = orders_.find(orderId);
  return it == orders_.end() ? nullptr : &it->second;
}

std::vector<const SimOrder*> OrderBook::open_orders() const {
  std::vector<const SimOrder*> out;
  for (const auto& [id, o] : orders_)
    if (!o.done()) out.push_back(&o);
  return out;
}

std::vector<const SimOrder*> OrderBook::completed_orders() const {
  std::vector<const SimOrder*> out;
  for (const auto& [id, o] : orders_)
    if (o.done()) out.push_back(&o);
  return out;
}

std::vector<OrderEvent> OrderBook::take_events() {
  std::vector<OrderEvent> out;
  // The swap leaves events_ empty, so each event is handed out only once.
  out.swap(events_);
  return out;
}

std::optional<OrderReject> OrderBook::place(const OrderTicket& ticket) {
  SimOrder* existing = lookup(ticket.orderId);
  // Reusing the id of a finished order is error 103.
  if (existing != nullptr && existing->done())
    return OrderReject{103, "Duplicate order id"};
  if (auto reject = validate(ticket)) {
    // A rejected new id still advances nextOrderId_ so it isn't handed out again; a rejected
    // modification leaves the live order as it was.
    if (existing == nullptr) nextOrderId_ = std::max(nextOrderId_, ticket.orderId + 1);
    return reject;
  }
  nextOrderId_ = std::max(nextOrderId_, ticket.orderId + 1);

  if (existing != nullptr) {
    // Placing a live order's id again modifies it.
    const bool wasTransmitted = existing->transmitted;
    existing->ticket = ticket;
    // The new total is reduced by whatever has already filled.
    existing->state.remaining = ticket.totalQuantity - existing->state.filled;
    emit(OrderEvent::Kind::Changed, ticket.orderId);
    // A held order that now transmits releases its family; an order already working is rechecked
    // against the new prices; a held or waiting order just keeps the new ticket.
    if (ticket.transmit && !wasTransmitted) {
      release_family(*existing);
    } else if (existing->state.status == "Submitted") {
      evaluate(*existing);
    }
    return std::nullopt;
  }

  SimOrder order;
  order.ticket = ticket;
  // Each new order takes the next permId and stays PreSubmitted until activate makes it work.
  order.permId = nextPermId_++;
  order.state.status = "PreSubmitted";
  order.state.remaining = ticket.totalQuantity;
  auto& placed = orders_.emplace(ticket.orderId, std::move(order)).first->second;
  emit(OrderEvent::Kind::Changed, ticket.orderId);
  if (ticket.transmit) release_family(placed);
  return std::nullopt;
}

// A transmitting order releases its whole family: the root parent and every
// order attached below it that was held.
void OrderBook::release_family(SimOrder& order) {
  SimOrder* root = &order;
  // Walks up to the root, stopping at a parentId that isn't in the book.
  while (root->ticket.parentId != 0) {
    SimOrder* parent = lookup(root->ticket.parentId);
    if (parent == nullptr) break;
    root = parent;
  }
  std::vector<SimOrder*> family{root};
  // The family grows while it is walked, so the loop goes by index to stay valid across push_back.
  // The &o check skips an order whose parentId is its own id.
  for (std::size_t i = 0; i < family.size(); ++i)
    for (auto& [id, o] : orders_)
      if (o.ticket.parentId == family[i]->ticket.orderId && &o != family[i]) family.push_back(&o);
  // Every member is marked transmitted before any is activated, so if the root fills at once,
  // fill() finds its legs already transmitted and can activate them.
  for (auto* o : family) {
    if (o->transmitted || o->done()) continue;
    o->transmitted = true;
  }
  for (auto* o : family)
    if (!o->done()) activate(*o);
}

void OrderBook::activate(SimOrder& order) {
  if (!order.transmitted || order.done()) return;
  if (order.ticket.parentId != 0) {
    const SimOrder* parent = lookup(order.ticket.parentId);
    // A leg whose parent is missing from the book counts as having a filled parent and works.
    if (parent != nullptr && parent->state.status != "Filled") {
      // A leg waits for its parent's fill.
      if (order.state.status != "PreSubmitted") {
        order.state.status = "PreSubmitted";
        emit(OrderEvent::Kind::Changed, order.ticket.orderId);
      }
      return;
    }
  }
  if (order.state.status != "Submitted") {
    order.state.status = "Submitted";
    // The trailing extreme starts from the last price when the order goes live.
    order.trailExtreme = market_.quote(order.ticket.instrument->conId).last;
    emit(OrderEvent::Kind::Changed, order.ticket.orderId);
  }
  evaluate(order);
}

void OrderBook::evaluate(SimOrder& order) {
  if (order.done() || order.state.status != "Submitted") return;
  const auto& t = order.ticket;
  const double last = market_.quote(t.instrument->conId).last;
  const bool buy = order.buying();
  // A buy limit fills at or below the limit and a sell at or above it; a buy stop triggers at or
  // above the stop and a sell at or below it. Each fill is at last for the whole remaining
  // quantity.
  auto limit_reached = [&](double limit) { return buy ? last <= limit : last >= limit; };
  auto stop_crossed = [&](double stop) { return buy ? last >= stop : last <= stop; };

  if (t.orderType == "MKT") return fill(order, last);
  if (t.orderType == "LMT") {
    if (limit_reached(t.lmtPrice)) fill(order, last);
    return;
  }
  if (t.orderType == "STP") {
    if (stop_crossed(t.auxPrice)) fill(order, last);
    return;
  }
  if (t.orderType == "STP LMT") {
    // The trigger latches, so once the stop has been crossed, the limit alone decides the fill.
    if (!order.stopTriggered && stop_crossed(t.auxPrice)) order.stopTriggered = true;
    if (order.stopTriggered && limit_reached(t.lmtPrice)) fill(order, last);
    return;
  }
  if (t.orderType == "TRAIL") {
    // The stop follows the best price since the order went live, by an amount or
    // a percentage.
    order.trailExtreme = buy ? std::min(order.trailExtreme, last) : std::max(order.trailExtreme, last);
    const double distance = t.auxPrice != kUnset ? t.auxPrice : order.trailExtreme * t.trailingPercent / 100.0;
    // The stop sits on the instrument's tick grid, on the far side of the exact
    // distance, as TWS reports it.
    const double tick = min_tick(*t.instrument);
    // For example, a sell on ES (tick 0.25) with an extreme of 5310.25 and a trailing amount of
    // 3.10 is exact at 5307.15, on the grid at 5307.25, above exact, so the stop is 5307.00. The
    // 1e-9 tolerance keeps an exact multiple from moving a tick.
    const double exact = buy ? order.trailExtreme + distance : order.trailExtreme - distance;
    const double onGrid = round_to(exact, tick);
    const double stop = buy ? (onGrid < exact - 1e-9 ? round_to(onGrid + tick, tick) : onGrid)
                            : (onGrid > exact + 1e-9 ? round_to(onGrid - tick, tick) : onGrid);
    // A Changed event is emitted only when the stop actually moves.
    if (order.ticket.trailStopPrice != stop) {
      order.ticket.trailStopPrice = stop;
      emit(OrderEvent::Kind::Changed, t.orderId);
    }
    if (stop_crossed(stop)) fill(order, last);
  }
}

void OrderBook::fill(SimOrder& order, double price) {
  const double quantity = order.state.remaining;
  order.state.status = "Filled";
  order.state.filled += quantity;
  order.state.remaining = 0.0;
  order.state.avgFillPrice = price;
  order.state.lastFillPrice = price;
  order.completedTime = eastern_time(market_.now());
  // The position is read before apply_fill changes it; record_execution uses it to decide whether
  // the fill closed.
  const double before = ledger_.position(order.ticket.instrument->conId) != nullptr
                            ? ledger_.position(order.ticket.instrument->conId)->quantity
                            : 0.0;
  const double realized =
      ledger_.apply_fill(*order.ticket.instrument, order.buying() ? quantity : -quantity, price);
  emit(OrderEvent::Kind::Changed, order.ticket.orderId);
  // Two events for one fill: Changed, then Filled with a copy of the order and its execution.
  events_.push_back({OrderEvent::Kind::Filled, order, record_execution(order, quantity, price, realized, before)});

  const int id = order.ticket.orderId;
  const std::string group = order.ticket.ocaGroup;
  const int parent = order.ticket.parentId;
  // An explicit group, and the legs of one parent (a bracket's take-profit and
  // stop), cancel each other.
  for (auto& [otherId, other] : orders_) {
    if (otherId == id || other.done()) continue;
    // An empty group matches nothing, and a parentId of 0 means there is no parent, so neither
    // rule applies.
    const bool sameGroup = !group.empty() && other.ticket.ocaGroup == group;
    const bool sibling = parent != 0 && other.ticket.parentId == parent;
    // With announce false, these orders emit Changed but not Cancelled.
    if (sameGroup || sibling) cancel_with_children(other, false);
  }
  // Legs go live now that their parent has filled.
  std::vector<int> legs;
  // The ids are collected first, and each is looked up again, because activating one leg can fill
  // it and cancel others.
  for (auto& [legId, leg] : orders_)
    if (leg.ticket.parentId == id && !leg.done()) legs.push_back(legId);
  for (int legId : legs)
    if (auto* leg = lookup(legId)) activate(*leg);
}

Execution OrderBook::record_execution(const SimOrder& order, double quantity, double price, double realized,
                                       double positionBefore) {
  Execution x;
  // Only the hex counter changes: the first execution gets 00000001 and the sixteenth 00000010.
  x.execId = fmt::format("0000e0d5.{:08x}.01.01", executions_.size() + 1);
  x.time = order.completedTime;
  x.orderId = order.ticket.orderId;
  x.clientId = order.ticket.clientId;
  x.permId = order.permId;
  x.instrument = order.ticket.instrument;
  // An empty ticket account falls back to the ledger's account.
  x.account = order.ticket.account.empty() ? ledger_.account() : order.ticket.account;
  x.side = order.buying() ? "BOT" : "SLD";
  x.shares = quantity;
  x.price = price;
  x.cumQty = order.state.filled;
  x.avgPrice = order.state.avgFillPrice;
  x.realizedPnl = realized;
  // For example, a SELL against a long of 100 is closing; a fill from flat, or one that adds to
  // the position's side, is not.
  x.closing = positionBefore != 0.0 && (positionBefore > 0) != order.buying();
  executions_.push_back(x);
  return x;
}

void OrderBook::cancel_all() {
  for (auto& [id, o] : orders_)
    if (!o.done()) cancel_with_children(o, true);
}

// Children are cancelled recursively with the same announce flag; a child that is already done
// stops its branch.
void OrderBook::cancel_with_children(SimOrder& order, bool announce) {
  if (order.done()) return;
  order.state.status = "Cancelled";
  order.completedTime = eastern_time(market_.now());
  emit(OrderEvent::Kind::Changed, order.ticket.orderId);
  if (announce) emit(OrderEvent::Kind::Cancelled, order.ticket.orderId);
  for (auto& [id, child] : orders_)
    if (child.ticket.parentId == order.ticket.orderId) cancel_with_children(child, announce);
}

std::optional<OrderReject> OrderBook::cancel(int orderId) {
  SimOrder* order = lookup(orderId);
  // 10147 is for an id not in the book and 10148 for a finished order, with its status in the
  // text.
  if (order == nullptr)
    return OrderReject{10147, "OrderId " + std::to_string(orderId) + " that needs to be cancelled is not found."};
  if (order->done())
    return OrderReject{10148, "OrderId " + std::to_string(orderId) +
                                  " that needs to be cancelled cannot be cancelled, state: " + order->state.status + "."};
  cancel_with_children(*order, true);
  return std::nullopt;
}

void OrderBook::reprice() {
  // The ids are collected first because evaluate can fill or cancel other orders in the book.
  std::vector<int> working;
  for (const auto& [id, o] : orders_)
    if (o.state.status == "Submitted") working.push_back(id);
  for (int id : working)
    if (auto* o = lookup(id)) evaluate(*o);
}

}  // namespace sim
