#pragma once
// The order life cycle. Orders placed without transmit wait until a transmitting
// order of their family arrives; legs wait for their parent's fill; a fill
// cancels the rest of its one-cancels-all group (the legs of one parent form
// one too); resting orders fill when the
// live price crosses them. Every change is queued as an event for the sessions
// to report.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tws-sim/account/ledger.hpp"
#include "tws-sim/market/live_market.hpp"
#include "tws-sim/orders/execution.hpp"
#include "tws-sim/orders/sim_order.hpp"

namespace sim {

struct OrderEvent {
  enum class Kind {
    Changed,    // status or fields changed: report orderStatus and openOrder
    Filled,     // a fill moved the account: report positions and the summary
    Cancelled,  // cancelled at a client's request: report error 202
  };
  Kind kind;
  SimOrder order;       // as it stood when the event happened
  Execution execution;  // Filled: the fill
};

// An order or cancel TWS refuses, with its error code and text.
struct OrderReject {
  int code;
  std::string message;
};

class OrderBook {
 public:
  OrderBook(const LiveMarket& market, Ledger& ledger) : market_(market), ledger_(ledger) {}

  std::optional<OrderReject> place(const OrderTicket& ticket);
  std::optional<OrderReject> cancel(int orderId);
  // Cancels every working order of every client, as TWS's global cancel does.
  void cancel_all();
  // Re-examines the working orders after the prices moved.
  void reprice();

  const SimOrder* find(int orderId) const;
  // Orders not yet filled or cancelled, by order id.
  std::vector<const SimOrder*> open_orders() const;
  // Orders filled or cancelled, by order id.
  std::vector<const SimOrder*> completed_orders() const;
  // Every fill of the session, oldest first.
  const std::vector<Execution>& executions() const { return executions_; }
  int next_order_id() const { return nextOrderId_; }

  // Events since the last call, oldest first.
  std::vector<OrderEvent> take_events();

 private:
  SimOrder* lookup(int orderId);
  void release_family(SimOrder& order);
  void activate(SimOrder& order);
  void evaluate(SimOrder& order);
  void fill(SimOrder& order, double price);
  void cancel_with_children(SimOrder& order, bool announce);
  Execution record_execution(const SimOrder& order, double quantity, double price, double realized,
                             double positionBefore);
  void emit(OrderEvent::Kind kind, int orderId) { events_.push_back({kind, orders_.at(orderId), {}}); }

  const LiveMarket& market_;
  Ledger& ledger_;
  std::map<int, SimOrder> orders_;
  std::vector<OrderEvent> events_;
  std::vector<Execution> executions_;
  int nextOrderId_ = 1;
  long long nextPermId_ = 1800000001;
};

}  // namespace sim
