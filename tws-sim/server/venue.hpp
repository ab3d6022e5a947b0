#pragma once
// What every connection shares: the market, the account, the order book, the
// journal and the list of connected clients. One io_context, one thread.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <map>
#include <vector>

#include "tws-sim/account/ledger.hpp"
#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/universe.hpp"
#include "tws-sim/orders/order_book.hpp"
#include "tws-sim/protocol/journal.hpp"
#include "tws-sim/server/options.hpp"

namespace sim {

class Session;

class Venue {
 public:
  explicit Venue(Options options);

  const Options& options() const { return options_; }
  const Universe& universe() const { return universe_; }
  LiveMarket& market() { return market_; }
  const BarHistory& history() const { return history_; }
  Ledger& ledger() { return ledger_; }
  OrderBook& orders() { return orders_; }
  protocol::Journal& journal() { return journal_; }

  int next_connection_number() { return ++connections_; }
  void join(Session* session) { sessions_.push_back(session); }
  void leave(Session* session);
  // False when another live connection already uses the client id.
  bool claim_client_id(int clientId, Session* session);

  // Reports what the order book did to the clients concerned.
  void publish_order_events();
  // Steps the market on a timer and streams ticks until the loop stops.
  boost::asio::awaitable<void> run_market();

 private:
  Options options_;
  Universe universe_;
  LiveMarket market_;
  BarHistory history_;
  Ledger ledger_;
  OrderBook orders_;
  protocol::Journal journal_;
  std::vector<Session*> sessions_;
  std::map<int, Session*> clientIds_;
  int connections_ = 0;
};

}  // namespace sim
