// The account, PnL, position, open-order and cancel actions answered from
// tws-sim's account through the real client.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <map>
#include <string>
#include <thread>

#include "tws_session.hpp"

namespace tws_e2e {
namespace {

namespace json = boost::json;

// A linked agent and a simulator, flat or with its starting positions.
struct LinkedSession {
  explicit LinkedSession(std::vector<std::string> simulatorSwitches = {}) : sim(7497, std::move(simulatorSwitches)) {
    EXPECT_EQ(session.ask(kConnect), kConnected);
  }
  Simulator sim;
  AgentSession session;
};

// With --flat the simulator starts with no positions, so every money tag equals the starting cash,
// and buying power is four times it. The rows are gathered into a map by tag, so their order does
// not matter; a tag that never arrives reads as an empty string through operator[] and fails its
// comparison.
TEST(TwsAccount, SummaryOfAFlatAccountHoldsTheStartingCash) {
  LinkedSession linked({"--flat"});
  const auto reply = parse(linked.session.ask(R"({"action": "get_account_summary"})"));
  EXPECT_EQ(reply.at("type").as_string(), "account");
  std::map<std::string, std::string> values;
  for (const auto& row : reply.at("data").as_array()) {
    const auto& r = row.as_object();
    // Each row must name the simulator's single account, so rows from any other account fail here.
    EXPECT_EQ(r.at("account").as_string(), "DU1234567");
    values[std::string(r.at("tag").as_string())] = std::string(r.at("value").as_string());
  }
  EXPECT_EQ(values["NetLiquidation"], "1000000.00");
  EXPECT_EQ(values["TotalCashValue"], "1000000.00");
  EXPECT_EQ(values["AvailableFunds"], "1000000.00");
  EXPECT_EQ(values["BuyingPower"], "4000000.00");
  // True because TWS is still linked, so the agent's last line after shutting down must be the TWS
  // disconnection line.
  linked.session.expect_clean_interrupt(true);
}

// Compared as exact text, so the key order, the row order and the two-decimal zeros all matter,
// and any extra tag such as DailyPnL would fail the test.
TEST(TwsAccount, PnlRowsAreTheProfitTagsOnly) {
  LinkedSession linked({"--flat"});
  EXPECT_EQ(linked.session.ask(R"({"action": "get_pnl"})"),
            R"({"type": "pnl", "data": [{"tag": "UnrealizedPnL", "value": "0.00", "currency": "USD", "account": "DU1234567"}, )"
            R"({"tag": "RealizedPnL", "value": "0.00", "currency": "USD", "account": "DU1234567"}]})");
  linked.session.expect_clean_interrupt(true);
}

// Without --flat the simulator starts holding 100 AAPL and 20 SPY, and the reply must list them in
// that order with their exchanges.
TEST(TwsAccount, PositionsAreTheAccountsHoldings) {
  LinkedSession linked;
  // Positions arrive after the link; give the client a moment to hold them.
  std::optional<std::string> reply;
  // Up to 20 tries 100 ms apart, about 2 s. A missing reply also keeps polling; if the list is
  // still empty at the end, that empty reply is what gets compared and fails.
  for (int i = 0; i < 20; ++i) {
    reply = linked.session.ask(R"({"action": "get_positions"})");
    if (reply && *reply != R"({"type": "positions", "data": []})") break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(reply,
            R"({"type": "positions", "data": [{"symbol": "AAPL", "position": 100.0, "avg_cost": 150.0, "currency": "USD", )"
            R"("account": "DU1234567", "exchange": "NASDAQ"}, {"symbol": "SPY", "position": 20.0, "avg_cost": 480.25, )"
            R"("currency": "USD", "account": "DU1234567", "exchange": "ARCA"}]})");
  linked.session.expect_clean_interrupt(true);
}

json::array open_orders(AgentSession& session) {
  // parse throws when no reply came, so a silent agent fails the test with an exception instead of
  // an index error.
  return parse(session.ask(R"({"action": "get_open_orders"})")).at("data").as_array();
}

// Polls until the open orders number `count` (status reports arrive on their own time).
json::array wait_for_open_orders(AgentSession& session, std::size_t count) {
  // Up to 30 polls 100 ms apart, about 3 s. The last list is returned even when its size never
  // reached count, so the caller's own size check reports the mismatch.
  json::array rows;
  for (int i = 0; i < 30; ++i) {
    rows = open_orders(session);
    if (rows.size() == count) break;
    std::this_thread::sleep_for(100ms);
  }
  return rows;
}

// The tests expect both orders to stay open with status Submitted, unlike the market order in the
// fill test, which fills at once.
const std::string kRestingBuy =
    R"({"action": "place_order", "payload": {"symbol": "AAPL", "action": "BUY", "quantity": 10, "order_type": "LMT", "price": 1.25}})";
const std::string kRestingSell =
    R"({"action": "place_order", "payload": {"symbol": "MSFT", "action": "SELL", "quantity": 3, "order_type": "STP", "stop_price": 2.5}})";

TEST(TwsAccount, RestingOrderIsListedThenCancelled) {
  LinkedSession linked({"--flat"});
  const auto placed = parse(linked.session.ask(kRestingBuy));
  // The id the agent assigned is kept so the listing, the cancel message and the simulator's
  // journal can all be matched against it.
  const auto id = placed.at("data").as_object().at("order_id").as_int64();
  EXPECT_EQ(placed.at("data").as_object().at("status").as_string(), "Submitted");

  const auto rows = wait_for_open_orders(linked.session, 1);
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0].as_object();
  EXPECT_EQ(row.at("order_id").as_int64(), id);
  EXPECT_EQ(row.at("symbol").as_string(), "AAPL");
  EXPECT_EQ(row.at("order_type").as_string(), "LMT");
  EXPECT_EQ(row.at("limit_price").to_number<double>(), 1.25);
  EXPECT_EQ(row.at("status").as_string(), "Submitted");
  EXPECT_EQ(row.at("parent_id").to_number<double>(), 0);

  // The id is spliced in as a bare number, so the payload reads, for example, {"order_id": 7}.
  const std::string cancel = R"({"action": "cancel_order", "payload": {"order_id": )" + std::to_string(id) + "}}";
  EXPECT_EQ(linked.session.ask(cancel),
            R"({"status": "success", "message": "Order )" + std::to_string(id) + R"( cancelled"})");
  // The journal proves the cancel actually reached the simulator, and with the same id, not just
  // that the agent answered success.
  const auto cancels = linked.sim.journal.wait_for("cancelOrder", 1, 5s);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].at("orderId").as_int64(), id);
  EXPECT_TRUE(wait_for_open_orders(linked.session, 0).empty());
  // Once cancelled, the order is gone from the agent's book, so a second cancel of the same id is
  // answered as not found instead of sending another cancel.
  EXPECT_EQ(linked.session.ask(cancel),
            R"({"error": "Order )" + std::to_string(id) + R"( not found"})");
  linked.session.expect_clean_interrupt(true);
}

TEST(TwsAccount, CancelAllWithdrawsEveryRestingOrder) {
  LinkedSession linked({"--flat"});
  parse(linked.session.ask(kRestingBuy));
  parse(linked.session.ask(kRestingSell));
  ASSERT_EQ(wait_for_open_orders(linked.session, 2).size(), 2u);
  EXPECT_EQ(linked.session.ask(R"({"action": "cancel_all_orders"})"),
            R"({"status": "success", "message": "Cancelled 2 orders"})");
  // One cancelOrder per resting order must reach the simulator, matching the count in the reply.
  EXPECT_EQ(linked.sim.journal.wait_for("cancelOrder", 2, 5s).size(), 2u);
  EXPECT_TRUE(wait_for_open_orders(linked.session, 0).empty());
  linked.session.expect_clean_interrupt(true);
}

// A BUY with no order_type or price is expected to fill at once, and the fill must show up in the
// positions, the cash and the open orders.
TEST(TwsAccount, AFillShowsUpInPositionsAndTheSummary) {
  LinkedSession linked({"--flat"});
  const auto placed = parse(linked.session.ask(
      R"({"action": "place_order", "payload": {"symbol": "KO", "action": "BUY", "quantity": 5}})"));
  const auto& data = placed.at("data").as_object();
  EXPECT_EQ(data.at("status").as_string(), "Filled");
  const double price = data.at("avg_fill_price").to_number<double>();
  EXPECT_GT(price, 0.0);
  const auto positions = parse(linked.session.ask(R"({"action": "get_positions"})")).at("data").as_array();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].as_object().at("symbol").as_string(), "KO");
  EXPECT_EQ(positions[0].as_object().at("position").to_number<double>(), 5.0);
  // The ledger divides the cost by the quantity, so the last bit may differ.
  EXPECT_NEAR(positions[0].as_object().at("avg_cost").to_number<double>(), price, 1e-9);
  const auto summary = parse(linked.session.ask(R"({"action": "get_account_summary"})")).at("data").as_array();
  for (const auto& row : summary)
    if (row.as_object().at("tag").as_string() == "TotalCashValue") {
      char expected[32];
      // Formatted with %.2f to match the summary's two-decimal text; for example a fill at 60.0
      // gives 1000000 − 300 = 999700.00. If no TotalCashValue row comes, this check is silently
      // skipped.
      std::snprintf(expected, sizeof expected, "%.2f", 1000000.0 - 5 * price);
      EXPECT_EQ(row.as_object().at("value").as_string(), expected);
    }
  // A filled order must not linger among the open orders.
  EXPECT_TRUE(wait_for_open_orders(linked.session, 0).empty());
  linked.session.expect_clean_interrupt(true);
}

}  // namespace
}  // namespace tws_e2e
