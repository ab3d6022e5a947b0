// TWS dropping the link while a request waits for it, one case per kind of wait:
// the link's own first sync, a contract lookup, a symbol search, market data, bars,
// a report, a scan, an order's status. No wait hangs until its time-out: the loss
// ends it at once, the backend gets what that action gives when TWS fails under it,
// and the same request succeeds once a healthy TWS is linked again.
#include <gtest/gtest.h>

#include <optional>

#include "fault_steps.hpp"

namespace tws_faults {
namespace {

using tws_e2e::AgentSession;
using tws_e2e::Simulator;

struct LostWait {
  const char* name;
  const char* dropped_at;  // the request at which tws-sim closes the connection
  std::string request;
  std::string healthy_reply_start;  // the same request's reply with TWS healthy
};

void PrintTo(const LostWait& c, std::ostream* os) { *os << c.name; }

class LinkLostWhileWaiting : public ::testing::TestWithParam<LostWait> {};

TEST_P(LinkLostWhileWaiting, FailsAtOnceAndTheSameRequestWorksAfterRelinking) {
  const LostWait& c = GetParam();
  std::optional<Simulator> sim(std::in_place, 7497, std::vector<std::string>{"--drop-on", c.dropped_at});
  AgentSession session;
  const bool during_connect = c.request == tws_e2e::kConnect;
  if (!during_connect) {
    ASSERT_EQ(session.ask(tws_e2e::kConnect), tws_e2e::kConnected);
  }

  const auto started = std::chrono::steady_clock::now();
  expect_failure_path(session, c.request);
  // The client's time-outs are 10 s to link and a minute per request; the loss must
  // end the wait long before either (a request's bound leaves room for a loaded
  // sanitizer run, and is still half its time-out).
  EXPECT_LT(std::chrono::steady_clock::now() - started, during_connect ? 9s : 30s);
  EXPECT_EQ(sim->journal.of(c.dropped_at).size(), 1u);
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})"), R"({"error": "Not connected to TWS"})");
  EXPECT_EQ(reported_link_loss(session), !during_connect);

  sim.reset();
  Simulator healthy(7497);
  expect_links_again(session);
  if (!during_connect) {
    EXPECT_EQ(session.ask(c.request, 30s).value_or("").rfind(c.healthy_reply_start, 0), 0u) << c.request;
  }
  session.expect_clean_interrupt(true);
}

INSTANTIATE_TEST_SUITE_P(
    Tws, LinkLostWhileWaiting,
    ::testing::Values(
        LostWait{"StartOfTheApi", "startApi", tws_e2e::kConnect, ""},
        LostWait{"FirstPositions", "reqPositions", tws_e2e::kConnect, ""},
        LostWait{"FirstOpenOrders", "reqOpenOrders", tws_e2e::kConnect, ""},
        LostWait{"AccountSummary", "reqAccountSummary", R"({"action": "get_pnl"})", R"({"type": "pnl", "data": [{)"},
        LostWait{"ContractLookup", "reqContractDetails",
                 R"({"action": "get_historical_data", "payload": {"symbol": "MSFT", "duration": "5 D", "candle_size": "1 day"}})",
                 R"({"type": "historical", "symbol": "MSFT", "data": [{)"},
        LostWait{"SymbolSearch", "reqMatchingSymbols",
                 R"({"action": "get_market_data", "payload": {"symbol": "BRK.B"}})", R"({"type": "quote", "data": {)"},
        LostWait{"QuoteTicks", "reqMktData", R"({"action": "get_market_data", "payload": {"symbol": "AAPL"}})",
                 R"({"type": "quote", "data": {"symbol": "AAPL", "last": )"},
        LostWait{"HistoricalBars", "reqHistoricalData",
                 R"({"action": "get_historical_data", "payload": {"symbol": "AAPL", "duration": "5 D", "candle_size": "1 day"}})",
                 R"({"type": "historical", "symbol": "AAPL", "data": [{)"},
        LostWait{"BacktestBars", "reqHistoricalData",
                 R"({"action": "backtest_strategy", "payload": {"prompt": "Buy AAPL when the 20-day SMA crosses above the 50-day SMA, sell when it crosses below. Daily bars."}})",
                 R"({"type": "backtest", "data": {)"},
        LostWait{"FundamentalReport", "reqFundamentalData",
                 R"({"action": "get_fundamentals", "payload": {"symbol": "AAPL"}})",
                 R"({"type": "fundamentals", "symbol": "AAPL", "data": )"},
        LostWait{"Scan", "reqScannerSubscription", R"({"action": "scan_market", "payload": {"num_results": 2}})",
                 R"({"type": "scanner", "data": [{)"},
        LostWait{"ScanRowTicks", "reqMktData", R"({"action": "scan_market", "payload": {"num_results": 1}})",
                 R"({"type": "scanner", "data": [{)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tws_faults

namespace tws_faults {
namespace {

// An order waits for its status without failing: once sent it may stand at TWS,
// so the backend gets its id and the last status TWS gave (none: still pending),
// and the open orders after relinking tell what TWS kept.
TEST(LinkLostWhileWaiting, AnOrderKeepsItsIdAndReportsThePendingStatus) {
  std::optional<Simulator> sim(std::in_place, 7497, std::vector<std::string>{"--drop-on", "placeOrder"});
  AgentSession session;
  ASSERT_EQ(session.ask(tws_e2e::kConnect), tws_e2e::kConnected);
  const auto reply = tws_e2e::parse(session.ask(
      R"({"action": "place_order", "payload": {"symbol": "AAPL", "action": "BUY", "quantity": 10, "order_type": "LMT", "price": 150}})"));
  EXPECT_EQ(reply.at("type"), "order");
  const auto& data = reply.at("data").as_object();
  EXPECT_TRUE(data.at("order_id").is_int64());
  EXPECT_EQ(data.at("status"), "PendingSubmit");
  EXPECT_EQ(session.ask(R"({"action": "get_pnl"})"), R"({"error": "Not connected to TWS"})");

  sim.reset();
  Simulator healthy(7497);
  expect_links_again(session);
  EXPECT_EQ(session.ask(R"({"action": "get_open_orders"})"), R"({"type": "open_orders", "data": []})");
  session.expect_clean_interrupt(true);
}

}  // namespace
}  // namespace tws_faults
