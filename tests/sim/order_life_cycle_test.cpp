// The order life cycle against a market whose price the test sets.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tws-sim/account/ledger.hpp"
#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/universe.hpp"
#include "tws-sim/orders/order_book.hpp"

namespace sim {
namespace {

// Members are built in declaration order, so universe must come before market, and market and
// ledger before book. AAPL is pinned to 100 so every case starts from a known price.
class OrderLifeCycle : public ::testing::Test {
 protected:
  OrderLifeCycle() : market(universe, 7, date::sys_days{date::year{2026} / 12 / 16} + std::chrono::hours(15)), ledger("DU1", 100000.0), book(market, ledger) {
    aapl = universe.by_symbol("AAPL");
    market.set_last(aapl->conId, 100.0);
  }

  // Ten shares of AAPL for client 1. A price left at kUnset means the ticket does not give one.
  OrderTicket ticket(int id, const std::string& action, const std::string& type, double lmt = kUnset,
                     double aux = kUnset) {
    OrderTicket t;
    t.orderId = id;
    t.clientId = 1;
    t.instrument = aapl;
    t.action = action;
    t.totalQuantity = 10;
    t.orderType = type;
    t.lmtPrice = lmt;
    t.auxPrice = aux;
    return t;
  }

  // Dereferences find without a check, so the id must already have been placed.
  std::string status(int id) const { return book.find(id)->state.status; }
  // The new last price only reaches resting orders through reprice.
  void move_to(double price) {
    market.set_last(aapl->conId, price);
    book.reprice();
  }

  Universe universe;
  LiveMarket market;
  Ledger ledger;
  OrderBook book;
  const Instrument* aapl = nullptr;
};

struct FillCase {
  const char* name;
  std::string action;
  std::string type;
  double lmt;
  double aux;
  double trailingPercent;
  std::vector<double> path;  // prices after placing, one reprice each
  std::string status;        // at the end of the path
  double fillPrice;          // 0 when not filled
};

// Combines the fixture with a parameter.
class FillRules : public OrderLifeCycle, public ::testing::WithParamInterface<FillCase> {};

// place returns no reject. Each price on the path is then set and repriced in turn.
TEST_P(FillRules, FillsWhenThePriceCrossesAndNotBefore) {
  const auto& c = GetParam();
  auto t = ticket(1, c.action, c.type, c.lmt, c.aux);
  t.trailingPercent = c.trailingPercent;
  ASSERT_FALSE(book.place(t).has_value());
  for (double p : c.path) move_to(p);
  EXPECT_EQ(status(1), c.status);
  EXPECT_DOUBLE_EQ(book.find(1)->state.avgFillPrice, c.fillPrice);
}

// Fills happen at the last price, not at the limit: a buy limit of 101 fills at 100. A stop limit
// with stop 101 and limit 101.5 waits at 100.8, fills at 101.2, and at 101.9 triggers but rests
// until 101.4. A sell trail of 2 after a high of 104 stops at 102, so 102.5 rests and 101.9 fills.
// A 5% buy trail after a low of 90 stops at 94.5, so 94.6 fills and 94.4 rests.
INSTANTIATE_TEST_SUITE_P(
    Orders, FillRules,
    ::testing::Values(
        FillCase{"MarketBuyFillsAtOnce", "BUY", "MKT", kUnset, kUnset, kUnset, {}, "Filled", 100.0},
        FillCase{"MarketableLimitFillsAtTheLastPrice", "BUY", "LMT", 101.0, kUnset, kUnset, {}, "Filled", 100.0},
        FillCase{"BuyLimitBelowRests", "BUY", "LMT", 99.0, kUnset, kUnset, {99.5}, "Submitted", 0.0},
        FillCase{"BuyLimitFillsWhenReached", "BUY", "LMT", 99.0, kUnset, kUnset, {99.5, 98.9}, "Filled", 98.9},
        FillCase{"SellLimitFillsWhenReached", "SELL", "LMT", 102.0, kUnset, kUnset, {101.0, 102.5}, "Filled", 102.5},
        FillCase{"SellStopWaitsAboveTheStop", "SELL", "STP", kUnset, 95.0, kUnset, {96.0}, "Submitted", 0.0},
        FillCase{"SellStopFillsBelowTheStop", "SELL", "STP", kUnset, 95.0, kUnset, {96.0, 94.8}, "Filled", 94.8},
        FillCase{"BuyStopFillsAboveTheStop", "BUY", "STP", kUnset, 105.0, kUnset, {105.2}, "Filled", 105.2},
        FillCase{"StopLimitNeedsTheStopFirst", "BUY", "STP LMT", 101.5, 101.0, kUnset, {100.8}, "Submitted", 0.0},
        FillCase{"StopLimitFillsWithinTheLimit", "BUY", "STP LMT", 101.5, 101.0, kUnset, {101.2}, "Filled", 101.2},
        FillCase{"StopLimitRestsBeyondTheLimit", "BUY", "STP LMT", 101.5, 101.0, kUnset, {101.9}, "Submitted", 0.0},
        FillCase{"TriggeredStopLimitFillsBackInside", "BUY", "STP LMT", 101.5, 101.0, kUnset, {101.9, 101.4},
                 "Filled", 101.4},
        FillCase{"SellStopLimitBelowTheStop", "SELL", "STP LMT", 94.5, 95.0, kUnset, {94.8}, "Filled", 94.8},
        FillCase{"TrailingAmountFollowsTheHigh", "SELL", "TRAIL", kUnset, 2.0, kUnset, {104.0, 102.5}, "Submitted",
                 0.0},
        FillCase{"TrailingAmountStopsOutFromTheHigh", "SELL", "TRAIL", kUnset, 2.0, kUnset, {104.0, 101.9},
                 "Filled", 101.9},
        FillCase{"TrailingPercentBuyFollowsTheLow", "BUY", "TRAIL", kUnset, kUnset, 5.0, {90.0, 94.6}, "Filled",
                 94.6},
        FillCase{"TrailingPercentBuyRestsWithinTheTrail", "BUY", "TRAIL", kUnset, kUnset, 5.0, {90.0, 94.4},
                 "Submitted", 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The sell trail of 2 follows the new high of 110 to a stop of 108.
TEST_F(OrderLifeCycle, TrailingStopReportsItsMovingStopPrice) {
  auto t = ticket(1, "SELL", "TRAIL", kUnset, 2.0);
  book.place(t);
  move_to(110.0);
  EXPECT_DOUBLE_EQ(book.find(1)->ticket.trailStopPrice, 108.0);
}

// The parent and the take-profit are sent with transmit false. Although the parent's limit of 101
// is above the price of 100, nothing fills and no position appears. The stop leg arrives with
// transmit true and releases the group: the parent fills at once and both legs go live.
TEST_F(OrderLifeCycle, BracketIsHeldUntilItsLastLegTransmits) {
  // A buy bracket whose parent is marketable: it must still not fill while held.
  auto parent = ticket(1, "BUY", "LMT", 101.0);
  parent.transmit = false;
  auto takeProfit = ticket(2, "SELL", "LMT", 110.0);
  takeProfit.parentId = 1, takeProfit.ocaGroup = "Bracket_1", takeProfit.ocaType = 1, takeProfit.transmit = false;
  auto stopLoss = ticket(3, "SELL", "STP", kUnset, 95.0);
  stopLoss.parentId = 1, stopLoss.ocaGroup = "Bracket_1", stopLoss.ocaType = 1, stopLoss.transmit = true;

  book.place(parent);
  book.place(takeProfit);
  move_to(100.0);
  EXPECT_EQ(status(1), "PreSubmitted");
  EXPECT_EQ(status(2), "PreSubmitted");
  EXPECT_EQ(ledger.position(aapl->conId), nullptr);

  book.place(stopLoss);
  EXPECT_EQ(status(1), "Filled");
  EXPECT_EQ(status(2), "Submitted");
  EXPECT_EQ(status(3), "Submitted");
}

// Once the stop leg is placed the parent rests as Submitted at 98.5, above its limit of 98. The
// legs stay PreSubmitted even though 98.5 is already below the stop of 99. At 97.5 the parent
// fills and the stop leg fills in the same reprice. Its group cancels the take-profit, and the 10
// bought and 10 sold leave a flat position.
TEST_F(OrderLifeCycle, LegsWaitForTheParentFillThenOneCancelsTheOther) {
  auto parent = ticket(1, "BUY", "LMT", 98.0);
  parent.transmit = false;
  auto takeProfit = ticket(2, "SELL", "LMT", 103.0);
  takeProfit.parentId = 1, takeProfit.ocaGroup = "G", takeProfit.ocaType = 1, takeProfit.transmit = false;
  auto stopLoss = ticket(3, "SELL", "STP", kUnset, 99.0);
  stopLoss.parentId = 1, stopLoss.ocaGroup = "G", stopLoss.ocaType = 1;
  book.place(parent);
  book.place(takeProfit);
  book.place(stopLoss);
  // The stop leg's trigger is crossed while the parent rests: the leg must wait.
  move_to(98.5);
  EXPECT_EQ(status(1), "Submitted");
  EXPECT_EQ(status(2), "PreSubmitted");
  EXPECT_EQ(status(3), "PreSubmitted");

  move_to(97.5);
  EXPECT_EQ(status(1), "Filled");
  // Live now, and the stop leg's trigger (99) is already crossed at 97.5.
  EXPECT_EQ(status(3), "Filled");
  EXPECT_EQ(status(2), "Cancelled");
  EXPECT_DOUBLE_EQ(ledger.position(aapl->conId)->quantity, 0.0);
}

// No ocaGroup is set, and the parent fills on placement at 101. At 103.5 the take-profit fills,
// and the shared parent alone cancels the stop. The later drop to 94 must not revive the stop, so
// the position stays flat.
TEST_F(OrderLifeCycle, BracketLegsWithoutAGroupStillCancelEachOther) {
  // A filled take-profit must take the stop with it, or the position is sold twice.
  auto parent = ticket(1, "BUY", "LMT", 101.0);
  parent.transmit = false;
  auto takeProfit = ticket(2, "SELL", "LMT", 103.0);
  takeProfit.parentId = 1, takeProfit.transmit = false;
  auto stopLoss = ticket(3, "SELL", "STP", kUnset, 95.0);
  stopLoss.parentId = 1;
  book.place(parent);
  book.place(takeProfit);
  book.place(stopLoss);
  EXPECT_EQ(status(1), "Filled");
  move_to(103.5);
  EXPECT_EQ(status(2), "Filled");
  EXPECT_EQ(status(3), "Cancelled");
  move_to(94.0);
  EXPECT_EQ(status(3), "Cancelled");
  EXPECT_DOUBLE_EQ(ledger.position(aapl->conId)->quantity, 0.0);
}

struct TrailGridCase {
  const char* name;
  std::string action;
  double last;
  double amount;
  double percent;
  // Compared with EXPECT_EQ, so the stop must be exactly the double of the cent value.
  double stop;  // on the cent grid, never nearer the price than the trail
};

class TrailGrid : public OrderLifeCycle, public ::testing::WithParamInterface<TrailGridCase> {};

// The trail stop is computed when the order is placed, from the last price set just before.
TEST_P(TrailGrid, StopPriceSitsOnTheTickGrid) {
  const auto& c = GetParam();
  market.set_last(aapl->conId, c.last);
  auto t = ticket(1, c.action, "TRAIL", kUnset, c.amount);
  t.trailingPercent = c.percent;
  book.place(t);
  EXPECT_EQ(book.find(1)->ticket.trailStopPrice, c.stop);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TrailGrid,
    ::testing::Values(TrailGridCase{"SellPercentRoundsDown", "SELL", 178.65, kUnset, 1.37, 176.20},
                      TrailGridCase{"BuyPercentRoundsUp", "BUY", 100.03, kUnset, 1.37, 101.41},
                      TrailGridCase{"AmountOnTheGridStaysPut", "SELL", 100.0, 2.0, kUnset, 98.0},
                      TrailGridCase{"OddAmountRoundsAway", "SELL", 100.0, 0.333, kUnset, 99.66}),
    [](const auto& info) { return std::string(info.param.name); });

// The market buy fills 10 at 100. After the move to 104, the sell limit of 103 is marketable and
// fills 4 at the last price of 104, realizing 4 × (104 - 100) = 16. That sale reduces the
// position, so it counts as closing.
TEST_F(OrderLifeCycle, EachFillIsRecordedAsAnExecution) {
  book.place(ticket(1, "BUY", "MKT"));
  move_to(104.0);
  auto sell = ticket(2, "SELL", "LMT", 103.0);
  sell.totalQuantity = 4;
  book.place(sell);
  const auto& executions = book.executions();
  ASSERT_EQ(executions.size(), 2u);
  const Execution& bought = executions[0];
  const Execution& sold = executions[1];
  EXPECT_EQ(bought.orderId, 1);
  EXPECT_EQ(bought.permId, book.find(1)->permId);
  EXPECT_EQ(bought.side, "BOT");
  EXPECT_DOUBLE_EQ(bought.shares, 10.0);
  EXPECT_DOUBLE_EQ(bought.price, 100.0);
  EXPECT_DOUBLE_EQ(bought.cumQty, 10.0);
  EXPECT_FALSE(bought.closing);
  EXPECT_EQ(sold.side, "SLD");
  EXPECT_DOUBLE_EQ(sold.price, 104.0);
  EXPECT_TRUE(sold.closing);
  EXPECT_DOUBLE_EQ(sold.realizedPnl, 16.0);
  EXPECT_NE(bought.execId, sold.execId);
  EXPECT_EQ(sold.account, "DU1");
  // Only the length of the time stamp is checked, not its value.
  EXPECT_EQ(sold.time.size(), std::string("20261217 10:00:00 US/Eastern").size());
  // The fill's event carries the same record, for the session to report.
  int reported = 0;
  for (const auto& e : book.take_events())
    if (e.kind == OrderEvent::Kind::Filled) reported += e.execution.execId == executions[reported].execId;
  EXPECT_EQ(reported, 2);
}

// Order 1 fills at once, 2 rests below the market, 3 is held by transmit false, and 4 belongs to
// another client. All three working orders are cancelled regardless of client or hold.
TEST_F(OrderLifeCycle, GlobalCancelEndsEveryWorkingOrderAndKeepsTheFilled) {
  book.place(ticket(1, "BUY", "MKT"));
  book.place(ticket(2, "BUY", "LMT", 90.0));
  auto held = ticket(3, "SELL", "LMT", 110.0);
  held.transmit = false;
  book.place(held);
  auto other = ticket(4, "BUY", "STP", kUnset, 120.0);
  other.clientId = 2;
  book.place(other);
  // Drains the placement events so that only the cancellations are read below.
  book.take_events();
  book.cancel_all();
  EXPECT_TRUE(book.open_orders().empty());
  EXPECT_EQ(status(1), "Filled");
  std::vector<int> announced;
  for (const auto& e : book.take_events())
    if (e.kind == OrderEvent::Kind::Cancelled) announced.push_back(e.order.ticket.orderId);
  EXPECT_EQ(announced, (std::vector<int>{2, 3, 4}));
  std::vector<std::string> completed;
  // Checks only that each completed time starts with "20".
  for (const auto* o : book.completed_orders()) completed.push_back(o->state.status + "@" + o->completedTime.substr(0, 2));
  EXPECT_EQ(completed, (std::vector<std::string>{"Filled@20", "Cancelled@20", "Cancelled@20", "Cancelled@20"}));
}

// The held limit, the resting limit and the market sell share one group. The market fill cancels
// both siblings, including the one that was never transmitted.
TEST_F(OrderLifeCycle, OcaFillCancelsTheHeldAndRestingSiblings) {
  auto limit = ticket(1, "BUY", "LMT", 90.0);
  limit.ocaGroup = "OCA_1", limit.ocaType = 1, limit.transmit = false;
  auto resting = ticket(2, "BUY", "LMT", 91.0);
  resting.ocaGroup = "OCA_1", resting.ocaType = 1;
  auto market_order = ticket(3, "SELL", "MKT");
  market_order.ocaGroup = "OCA_1", market_order.ocaType = 1;
  book.place(limit);
  book.place(resting);
  EXPECT_EQ(status(2), "Submitted");
  book.place(market_order);
  EXPECT_EQ(status(3), "Filled");
  EXPECT_EQ(status(1), "Cancelled");
  EXPECT_EQ(status(2), "Cancelled");
  EXPECT_TRUE(book.open_orders().empty());
}

// One market order emits three Changed snapshots, each with the status of its moment, and one
// Filled event.
TEST_F(OrderLifeCycle, EveryChangeIsReportedWithTheStateOfItsMoment) {
  book.place(ticket(1, "BUY", "MKT"));
  std::vector<std::string> statuses;
  int fills = 0;
  for (const auto& e : book.take_events()) {
    if (e.kind == OrderEvent::Kind::Changed) statuses.push_back(e.order.state.status);
    if (e.kind == OrderEvent::Kind::Filled) ++fills;
  }
  EXPECT_EQ(statuses, (std::vector<std::string>{"PreSubmitted", "Submitted", "Filled"}));
  EXPECT_EQ(fills, 1);
  // take_events empties the queue, so a second call returns nothing.
  EXPECT_TRUE(book.take_events().empty());
}

// Cancellations are announced parent first, then the leg.
TEST_F(OrderLifeCycle, CancellingAParentCancelsItsLegsAndAnnouncesEach) {
  auto parent = ticket(1, "BUY", "LMT", 90.0);
  auto leg = ticket(2, "SELL", "LMT", 110.0);
  leg.parentId = 1;
  book.place(parent);
  book.place(leg);
  book.take_events();
  EXPECT_FALSE(book.cancel(1).has_value());
  EXPECT_EQ(status(1), "Cancelled");
  EXPECT_EQ(status(2), "Cancelled");
  std::vector<int> announced;
  for (const auto& e : book.take_events())
    if (e.kind == OrderEvent::Kind::Cancelled) announced.push_back(e.order.ticket.orderId);
  EXPECT_EQ(announced, (std::vector<int>{1, 2}));
}

struct RejectCase {
  const char* name;
  std::optional<int> cancelOf;  // cancel this id instead of placing
  std::string type;
  double quantity;
  double lmt;
  int code;
};

class Rejects : public OrderLifeCycle, public ::testing::WithParamInterface<RejectCase> {};

// Order 5 is a market order and fills at once, which gives CancelFilledOrder a finished order to
// refuse.
TEST_P(Rejects, AnswerTheErrorTwsGives) {
  const auto& c = GetParam();
  book.place(ticket(5, "BUY", "MKT"));  // filled: cannot be cancelled any more
  std::optional<OrderReject> reject;
  if (c.cancelOf) {
    reject = book.cancel(*c.cancelOf);
  } else {
    auto t = ticket(6, "BUY", c.type, c.lmt);
    t.totalQuantity = c.quantity;
    reject = book.place(t);
  }
  ASSERT_TRUE(reject.has_value());
  EXPECT_EQ(reject->code, c.code);
}

// "STP_LMT" uses an underscore instead of the space in "STP LMT", so it is an unknown type.
INSTANTIATE_TEST_SUITE_P(Orders, Rejects,
                         ::testing::Values(RejectCase{"UnknownOrderType", {}, "STP_LMT", 10, kUnset, 387},
                                           RejectCase{"ZeroQuantity", {}, "MKT", 0, kUnset, 434},
                                           RejectCase{"UnsetQuantity", {}, "MKT", kUnset, kUnset, 434},
                                           RejectCase{"LimitWithoutPrice", {}, "LMT", 10, kUnset, 201},
                                           RejectCase{"CancelUnknownId", 99, "", 0, 0, 10147},
                                           RejectCase{"CancelFilledOrder", 5, "", 0, 0, 10148}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reusing a live id replaces the order. The new limit of 100.5 is marketable at 100, so it fills,
// and no new id is consumed.
TEST_F(OrderLifeCycle, PlacingALiveIdAgainModifiesIt) {
  book.place(ticket(1, "BUY", "LMT", 90.0));
  book.place(ticket(1, "BUY", "LMT", 100.5));
  EXPECT_EQ(status(1), "Filled");
  EXPECT_EQ(book.next_order_id(), 2);
}

// The next id is one past the highest placed, whatever the order in which ids arrive.
TEST_F(OrderLifeCycle, NextOrderIdFollowsTheHighestIdSeen) {
  book.place(ticket(41, "BUY", "LMT", 90.0));
  book.place(ticket(7, "BUY", "LMT", 90.0));
  EXPECT_EQ(book.next_order_id(), 42);
}

}  // namespace
}  // namespace sim
