#pragma once
// One client connection: the handshake, then each request read, journalled and
// answered, with the fault switches applied on the way.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "tws-sim/protocol/requests.hpp"
#include "tws-sim/server/venue.hpp"

namespace sim {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, Venue& venue);

  boost::asio::awaitable<void> run();

  int client_id() const { return clientId_; }
  bool started() const { return started_; }
  // Receives order reports for other clients too (client 0 after reqAutoOpenOrders).
  bool auto_bound() const { return autoBound_; }
  bool positions_subscribed() const { return positionsSubscribed_; }

  void send(std::string frame);
  // An error or notice, worded as the simulated TWS's language has it.
  void send_error(int id, int code, const std::string& english);
  void send_account_summaries();
  // After the prices moved: the ticks of every subscription, and PnL that changed.
  void send_ticks();
  // After a fill: its execution details to the client that placed it, and every
  // account subscription brought up to date.
  void report_fill(const Execution& execution, bool owner);

 private:
  struct MarketSubscription {
    const Instrument* instrument;
    bool delayed;
    Quote sent;  // what the client last saw
  };

  boost::asio::awaitable<bool> handshake();
  boost::asio::awaitable<void> write_loop();
  void on_frame(const std::string& payload);
  void dispatch(const protocol::Request& request);
  static boost::asio::awaitable<void> dispatch_later(std::shared_ptr<Session> self, protocol::Request request,
                                                     int millis);
  void close_now();
  void close_after_sending();

  void handle(const protocol::StartApi& r);
  void handle(const protocol::RequestIds& r);
  void handle(const protocol::ContractDataRequest& r);
  void handle(const protocol::MatchingSymbolsRequest& r);
  void handle(const protocol::AccountSummaryRequest& r);
  void handle(const protocol::AccountSummaryCancel& r);
  void handle(const protocol::PositionsRequest& r);
  void handle(const protocol::PositionsCancel& r);
  void handle(const protocol::OpenOrdersRequest& r);
  void handle(const protocol::MarketDataTypeRequest& r);
  void handle(const protocol::MarketDataRequest& r);
  void handle(const protocol::MarketDataCancel& r);
  void handle(const protocol::HistoricalDataRequest& r);
  void handle(const protocol::HistoricalDataCancel& r);
  void handle(const protocol::FundamentalDataRequest& r);
  void handle(const protocol::FundamentalDataCancel& r);
  void handle(const protocol::ScannerRequest& r);
  void handle(const protocol::ScannerCancel& r);
  void handle(const protocol::PlaceOrderRequest& r);
  void handle(const protocol::CancelOrderRequest& r);
  void handle(const protocol::AccountUpdatesRequest& r);
  void handle(const protocol::AccountUpdatesMultiRequest& r);
  void handle(const protocol::AccountUpdatesMultiCancel& r);
  void handle(const protocol::PnlRequest& r);
  void handle(const protocol::PnlCancel& r);
  void handle(const protocol::PnlSingleRequest& r);
  void handle(const protocol::PnlSingleCancel& r);
  void handle(const protocol::ExecutionsRequest& r);
  void handle(const protocol::CompletedOrdersRequest& r);
  void handle(const protocol::GlobalCancelRequest& r);
  void handle(const protocol::UnknownMessage& r);

  void send_account_summary(int reqId, const std::string& tags);
  void send_account_values();
  void send_portfolio_row(const Position& position);
  void send_account_update_multi(int reqId, const protocol::AccountUpdatesMultiRequest& r);
  void send_pnl_changes();
  void send_quote(int reqId, MarketSubscription& sub, bool everything);
  const Instrument* resolve_one(const ContractQuery& query, int id);

  boost::asio::ip::tcp::socket socket_;
  Venue& venue_;
  boost::asio::steady_timer wake_;
  std::deque<std::string> outbox_;
  bool open_ = true;
  bool closing_ = false;
  int connection_ = 0;
  long received_ = 0;
  int clientId_ = -1;
  bool started_ = false;
  bool autoBound_ = false;
  bool positionsSubscribed_ = false;
  int marketDataType_ = 1;
  std::map<int, std::string> summarySubscriptions_;  // reqId -> tags
  std::map<int, MarketSubscription> quotes_;
  bool accountUpdates_ = false;
  std::map<int, protocol::AccountUpdatesMultiRequest> accountMulti_;
  std::map<int, std::string> pnl_;  // reqId -> the message last sent
  struct PnlSingleSubscription {
    long long conId;
    std::string sent;
  };
  std::map<int, PnlSingleSubscription> pnlSingle_;
};

}  // namespace sim
