#pragma once
// What the client knows from TWS, kept current by the messages that arrive:
// positions, this client's open orders, live quotes, and the requests that wait
// for an answer, keyed by their id.
#include <boost/asio/any_io_executor.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "twsclient/broker/records.hpp"
#include "twsclient/client/account/account_codec.hpp"
#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/client/fundamentals/fundamentals_codec.hpp"
#include "twsclient/client/historical/historical_codec.hpp"
#include "twsclient/client/market_data/market_data_codec.hpp"
#include "twsclient/client/orders/order_codec.hpp"
#include "twsclient/client/pending_request.hpp"
#include "twsclient/client/scanner/scanner_codec.hpp"
#include "twsclient/client/session_codec.hpp"

namespace tws {

// What TWS tells a new session before it is usable.
struct SessionReady {
  int nextOrderId = 0;
  std::string accounts;
};

// A line for the person running the program: TWS's notices and errors that no
// waiting request claims, and the loss of the link.
using NoticeHandler = std::function<void(const std::string& line)>;

class ClientState {
 public:
  explicit ClientState(boost::asio::any_io_executor executor) : executor_(std::move(executor)) {}

  // Without a handler such lines are dropped.
  void set_notice_handler(NoticeHandler handler) { notice_ = std::move(handler); }
  void notice(const std::string& line) const {
    if (notice_) notice_(line);
  }

  // --- the session
  // First the order ids and accounts, then (once the subscriptions are sent) the
  // initial positions and open orders.
  std::shared_ptr<Pending<SessionReady>> begin_session();
  std::shared_ptr<Pending<bool>> begin_initial_sync();
  // Fails every wait with `reason` and forgets what the link delivered.
  void unlink(const std::string& reason);

  // --- requests waiting for answers
  template <typename T>
  std::shared_ptr<Pending<T>> expect(int id, std::string what, std::set<int> empty_on = {}) {
    auto pending = std::make_shared<Pending<T>>(executor_, std::move(what), std::move(empty_on));
    pending_[id] = pending;
    return pending;
  }
  void forget(int id) { pending_.erase(id); }
  void forget(int id, const PendingRequest* request) {
    if (auto it = pending_.find(id); it != pending_.end() && it->second.get() == request) pending_.erase(it);
  }
  // Orders, requests and tickers share one sequence of ids, so a TWS error for an
  // id names exactly one of them.
  int take_id() { return next_id_++; }

  // --- kept state
  std::vector<broker::PositionRow> positions() const { return positions_; }
  std::vector<std::shared_ptr<broker::OrderHandle>> open_orders() const;
  void track_order(std::shared_ptr<broker::OrderHandle> handle);
  void track_quote(int tickerId, std::shared_ptr<broker::LiveQuote> quote) { quotes_[tickerId] = std::move(quote); }
  void drop_quote(int tickerId) { quotes_.erase(tickerId); }

  // --- what TWS sends (called from the decoder table)
  void on_next_valid_id(int id);
  void on_managed_accounts(std::string accounts);
  void on_error(const session::ErrorMessage& e);
  void on_tick(const market_data::Tick& t);
  void on_order_status(const orders::OrderStatusMessage& m);
  void on_open_order(orders::OpenOrderMessage m);
  void on_open_order_end();
  void on_position(broker::PositionRow row);
  void on_position_end();
  void on_account_summary(account::AccountSummaryMessage m);
  void on_account_summary_end(int reqId);
  void on_contract_data(contracts::ContractDataMessage m);
  void on_contract_data_end(int reqId);
  void on_symbol_samples(contracts::SymbolSamplesMessage m);
  void on_historical_data(historical::HistoricalDataMessage m);
  void on_fundamental_data(fundamentals::FundamentalDataMessage m);
  void on_scanner_data(scanner::ScannerDataMessage m);

 private:
  template <typename T>
  std::shared_ptr<Pending<T>> waiting(int id) const {
    auto it = pending_.find(id);
    return it == pending_.end() ? nullptr : std::dynamic_pointer_cast<Pending<T>>(it->second);
  }
  void check_session_ready();
  void check_initial_sync();

  boost::asio::any_io_executor executor_;
  NoticeHandler notice_;
  std::map<int, std::shared_ptr<PendingRequest>> pending_;

  std::shared_ptr<Pending<SessionReady>> session_;
  std::shared_ptr<Pending<bool>> initial_sync_;
  SessionReady ready_;
  std::string session_error_;  // TWS's last word before it closes a refused session
  int next_id_ = 0;
  bool have_next_id_ = false, have_accounts_ = false, have_positions_ = false, have_open_orders_ = false;

  std::vector<broker::PositionRow> positions_;
  std::map<int, std::shared_ptr<broker::OrderHandle>> orders_;
  std::map<int, std::shared_ptr<broker::LiveQuote>> quotes_;
};

// An order is open until TWS reports it filled, cancelled or inactive (rejected).
bool is_open_status(const std::string& status);

}  // namespace tws
