#pragma once
// A link to TWS over the broker's socket protocol (server version 176), on the
// caller's io_context. The facade: each call encodes a request, sends
// it and, where the caller waits, awaits the answer that ClientState collects.
#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "twsclient/broker/broker_client.hpp"
#include "twsclient/client/client_state.hpp"
#include "twsclient/client/wire_connection.hpp"

namespace tws {

class TwsClient final : public broker::BrokerClient, private WireConnection::Listener {
 public:
  using Duration = std::chrono::steady_clock::duration;

  explicit TwsClient(boost::asio::any_io_executor executor);
  ~TwsClient() override;
  TwsClient(const TwsClient&) = delete;
  TwsClient& operator=(const TwsClient&) = delete;

  // How long connect, an ordinary request and a historical request may take
  // before they fail; TWS never answering must not hold the agent forever.
  void set_timeouts(Duration connect, Duration request, Duration historical);
  // Where TWS's notices, unclaimed errors and a lost link are reported as lines.
  void set_notice_handler(NoticeHandler handler) { state_.set_notice_handler(std::move(handler)); }

  broker::Awaitable<void> connect(std::string host, int port, int clientId) override;
  bool isConnected() const override;
  void disconnect() override;

  broker::Awaitable<std::vector<broker::Contract>> qualifyContract(broker::Contract contract) override;
  broker::Awaitable<std::vector<broker::SymbolMatch>> findMatchingSymbols(std::string pattern) override;
  broker::Awaitable<std::vector<broker::AccountSummaryRow>> requestAccountSummary() override;
  std::vector<broker::PositionRow> currentPositions() const override;
  // This client id's orders (also those placed in earlier sessions) that TWS has
  // not reported filled, cancelled or inactive.
  std::vector<std::shared_ptr<broker::OrderHandle>> currentOpenOrders() const override;

  std::shared_ptr<broker::OrderHandle> placeOrder(const broker::Contract& contract, broker::Order order) override;
  void cancelOrder(const broker::Order& order) override;

  std::shared_ptr<broker::LiveQuote> reqMktData(const broker::Contract& contract) override;
  // Ends the latest subscription for that contract.
  void cancelMktData(const broker::Contract& contract) override;

  broker::Awaitable<std::vector<broker::HistoricalBar>> requestHistoricalBars(const broker::Contract& contract,
                                                                              broker::BarRequest request) override;
  broker::Awaitable<std::string> requestFundamentalReport(const broker::Contract& contract,
                                                         std::string reportType) override;
  broker::Awaitable<std::vector<broker::ScanRow>> requestScannerData(broker::ScannerSubscription subscription,
                                                                     std::vector<broker::TagValue> filters) override;
  broker::Awaitable<std::vector<broker::ContractDetails>> requestContractDetails(const broker::Contract& contract) override;

 private:
  void on_message(std::string_view payload) override;
  void on_link_lost(const std::string& reason) override;

  void require_link() const;
  void send(const wire::Encoder& message);
  void unlink(const std::string& reason);
  [[noreturn]] void fail_connect(const std::string& reason);

  // Registers the wait for `id`, then sends the request.
  template <typename T>
  std::shared_ptr<Pending<T>> start(int id, const wire::Encoder& request, std::string what, std::set<int> empty_on = {});
  // Waits for the answer; the id is forgotten however the wait ends.
  template <typename T>
  broker::Awaitable<T> ask(int id, std::shared_ptr<Pending<T>> pending, Duration timeout);
  // A subscription answers once and would then keep streaming: it is cancelled
  // after its answer too. A one-off request is cancelled only when we give up on it.
  enum class CancelWhen { answered_or_given_up, given_up };
  // Waits like ask, then sends `cancel` when `when` says so and the link is up.
  template <typename T>
  broker::Awaitable<T> ask_then_cancel(int id, std::shared_ptr<Pending<T>> pending, wire::Encoder cancel,
                                       Duration timeout, CancelWhen when);
  static broker::Awaitable<std::vector<broker::Contract>> contracts_of(
      broker::Awaitable<std::vector<broker::ContractDetails>> details);

  struct Subscription {
    int tickerId;
    broker::Contract contract;
  };

  boost::asio::any_io_executor executor_;
  ClientState state_;
  std::shared_ptr<WireConnection> connection_;
  bool linked_ = false;
  int client_id_ = 0;
  std::vector<Subscription> subscriptions_;
  Duration connect_timeout_ = std::chrono::seconds(10);
  Duration request_timeout_ = std::chrono::seconds(60);
  Duration historical_timeout_ = std::chrono::minutes(5);
};

}  // namespace tws
