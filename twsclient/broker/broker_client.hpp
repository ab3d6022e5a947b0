#pragma once
// What the agent needs of its link to TWS. Handlers depend on this interface only;
// the wire client (twsclient/) implements it on the agent's one io_context.
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <vector>

#include "twsclient/broker/records.hpp"

namespace broker {

template <typename T>
using Awaitable = boost::asio::awaitable<T>;

class BrokerClient {
 public:
  virtual ~BrokerClient() = default;

  // Returns once TWS has sent the next valid order id and the managed accounts,
  // or fails (time-out, refused, handshake) with a clear message.
  virtual Awaitable<void> connect(std::string host, int port, int clientId) = 0;
  virtual bool isConnected() const = 0;
  // Unlinks at once; works after the event loop has stopped; harmless when unlinked.
  virtual void disconnect() = 0;

  virtual Awaitable<std::vector<Contract>> qualifyContract(Contract contract) = 0;
  virtual Awaitable<std::vector<SymbolMatch>> findMatchingSymbols(std::string pattern) = 0;
  virtual Awaitable<std::vector<AccountSummaryRow>> requestAccountSummary() = 0;
  virtual std::vector<PositionRow> currentPositions() const = 0;
  virtual std::vector<std::shared_ptr<OrderHandle>> currentOpenOrders() const = 0;

  // Sends the order at once and returns its handle with order.orderId assigned.
  virtual std::shared_ptr<OrderHandle> placeOrder(const Contract& contract, Order order) = 0;
  virtual void cancelOrder(const Order& order) = 0;

  virtual std::shared_ptr<LiveQuote> reqMktData(const Contract& contract) = 0;
  virtual void cancelMktData(const Contract& contract) = 0;

  virtual Awaitable<std::vector<HistoricalBar>> requestHistoricalBars(const Contract& contract,
                                                                      BarRequest request) = 0;
  // The report text, or empty when TWS has none for the security.
  virtual Awaitable<std::string> requestFundamentalReport(const Contract& contract,
                                                         std::string reportType) = 0;
  virtual Awaitable<std::vector<ScanRow>> requestScannerData(ScannerSubscription subscription,
                                                             std::vector<TagValue> filters) = 0;
  virtual Awaitable<std::vector<ContractDetails>> requestContractDetails(const Contract& contract) = 0;
};

}  // namespace broker
