#pragma once
// A BrokerClient for handler tests: it records every call, answers from scripted
// data, and can be told to fail any operation.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "twsclient/broker/broker_client.hpp"

namespace testing_support {

struct ConnectCall {
  std::string host;
  int port = 0;
  int clientId = 0;
};

struct PlacedOrder {
  broker::Contract contract;
  broker::Order order;  // as the handler passed it, with orderId assigned
  std::chrono::steady_clock::time_point at;
  std::shared_ptr<broker::OrderHandle> handle;  // the one handed back; a test may update its status
};

class FakeBroker : public broker::BrokerClient {
 public:
  // --- scripted state -------------------------------------------------------
  bool connected = true;
  // Whether connect() leaves the client linked (a TWS that accepts the socket but
  // never completes the handshake leaves it unlinked).
  bool connect_links = true;
  // Contracts qualifyContract answers with; by default the request itself,
  // completed with a conId, so handlers find what they asked for.
  std::function<std::vector<broker::Contract>(const broker::Contract&)> qualify_answer;
  std::vector<broker::SymbolMatch> matches;
  std::vector<broker::AccountSummaryRow> summary_rows;
  std::vector<broker::PositionRow> positions;
  std::vector<std::shared_ptr<broker::OrderHandle>> open_orders;
  // Placed orders also join open_orders, as TWS reports them back.
  bool placed_orders_stay_open = true;
  int next_order_id = 1;
  // The status a placed order starts with; none until TWS reports one by default.
  std::optional<broker::OrderStatus> status_on_place;
  // Quotes by symbol; reqMktData hands out a copy bound to the requested contract.
  std::map<std::string, broker::LiveQuote> quotes;
  std::vector<broker::HistoricalBar> bars;
  std::string fundamental_report;
  std::vector<broker::ScanRow> scan_rows;
  std::vector<broker::ContractDetails> contract_details;

  // Makes the named operation ("connect", "qualifyContract", "placeOrder",
  // "cancelOrder", ...) throw std::runtime_error(message) from now on.
  void fail(const std::string& operation, std::string message);
  void stop_failing(const std::string& operation);

  // --- what the handler did --------------------------------------------------
  std::vector<std::string> calls;  // operation names in call order
  std::vector<ConnectCall> connects;
  int disconnects = 0;
  std::vector<broker::Contract> qualified;
  std::vector<std::string> symbol_searches;
  int summary_requests = 0;
  std::vector<PlacedOrder> placed;
  std::vector<broker::Order> cancelled;
  std::vector<std::shared_ptr<broker::LiveQuote>> live_quotes;
  std::vector<broker::Contract> market_data_cancels;
  std::vector<std::pair<broker::Contract, broker::BarRequest>> bar_requests;
  std::vector<std::pair<broker::Contract, std::string>> fundamental_requests;
  std::vector<std::pair<broker::ScannerSubscription, std::vector<broker::TagValue>>> scanner_requests;
  std::vector<broker::Contract> contract_details_requests;

  // --- BrokerClient ----------------------------------------------------------
  broker::Awaitable<void> connect(std::string host, int port, int clientId) override;
  bool isConnected() const override;
  void disconnect() override;

  broker::Awaitable<std::vector<broker::Contract>> qualifyContract(broker::Contract contract) override;
  broker::Awaitable<std::vector<broker::SymbolMatch>> findMatchingSymbols(std::string pattern) override;
  broker::Awaitable<std::vector<broker::AccountSummaryRow>> requestAccountSummary() override;
  std::vector<broker::PositionRow> currentPositions() const override;
  std::vector<std::shared_ptr<broker::OrderHandle>> currentOpenOrders() const override;

  std::shared_ptr<broker::OrderHandle> placeOrder(const broker::Contract& contract, broker::Order order) override;
  void cancelOrder(const broker::Order& order) override;

  std::shared_ptr<broker::LiveQuote> reqMktData(const broker::Contract& contract) override;
  void cancelMktData(const broker::Contract& contract) override;

  broker::Awaitable<std::vector<broker::HistoricalBar>> requestHistoricalBars(const broker::Contract& contract,
                                                                              broker::BarRequest request) override;
  broker::Awaitable<std::string> requestFundamentalReport(const broker::Contract& contract,
                                                         std::string reportType) override;
  broker::Awaitable<std::vector<broker::ScanRow>> requestScannerData(broker::ScannerSubscription subscription,
                                                                     std::vector<broker::TagValue> filters) override;
  broker::Awaitable<std::vector<broker::ContractDetails>> requestContractDetails(
      const broker::Contract& contract) override;

 private:
  // Records the call and throws when the operation was told to fail.
  void enter(const std::string& operation);
  // Const members record nothing but still honour scripted failures.
  void check(const std::string& operation) const;

  std::map<std::string, std::string> failures_;
  long long next_con_id_ = 1000;
};

}  // namespace testing_support
