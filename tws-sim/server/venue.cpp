/*
 * Builds the simulated venue that every connection shares and drives it on a timer. The
 * constructor builds the market, history, ledger, order book and journal, opens two holdings
 * unless the account is flat, and then starts the ledger session against the market. Sessions
 * register with join and leave, and claim_client_id keeps each client id bound to a single live
 * session. On each tick, run_market steps prices, lets the order book reprice, sends the resulting
 * order events to started sessions, and then streams ticks.
 */
#include "tws-sim/server/venue.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>

#include "tws-sim/protocol/replies.hpp"
#include "tws-sim/server/session.hpp"

namespace sim {

namespace {
// Cash the ledger account is created with, before any held positions are opened.
constexpr double kStartingCash = 1'000'000.0;
}

// Members are built in the header's declaration order, which these arguments rely on: market_
// needs universe_, and orders_ needs market_ and ledger_. With no start option, the clock begins
// at the current time floored to whole seconds.
Venue::Venue(Options options)
    : options_(std::move(options)),
      universe_(options_.textLocale),
      market_(universe_, options_.seed,
              options_.start.value_or(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())),
              std::chrono::milliseconds(options_.tickMillis)),
      history_(options_.seed),
      ledger_(options_.account, kStartingCash),
      orders_(market_, ledger_),
      journal_(options_.journalPath.empty() ? protocol::Journal() : protocol::Journal(options_.journalPath)) {
  // Both symbols must exist in the universe, because each lookup result is dereferenced directly.
  if (!options_.flat) {
    // A paper account that already holds something, bought before the session.
    ledger_.open_position(*universe_.by_symbol("AAPL"), 100, 150.0);
    ledger_.open_position(*universe_.by_symbol("SPY"), 20, 480.25);
  }
  // Called after the opening positions, so the session starts with them already held.
  ledger_.start_session(market_);
}

void Venue::leave(Session* session) {
  // Erase-remove drops every copy of the pointer, and the loop below frees each client id it held
  // so a reconnect can claim it again.
  sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
  for (auto it = clientIds_.begin(); it != clientIds_.end();)
    it = it->second == session ? clientIds_.erase(it) : std::next(it);
}

// emplace never overwrites an entry. If session A holds id 7, B claiming 7 returns false, while A
// claiming 7 again returns true.
bool Venue::claim_client_id(int clientId, Session* session) {
  auto [it, inserted] = clientIds_.emplace(clientId, session);
  return inserted || it->second == session;
}

// Each drained event goes to each started session. A session is the owner when its client id
// matches the order's or it is auto-bound. Changed and Cancelled reach owners only, while Filled
// reaches every started session, and report_fill is told whether it owns the order.
void Venue::publish_order_events() {
  for (const auto& event : orders_.take_events()) {
    const SimOrder* order = &event.order;
    const auto& instrument = *order->ticket.instrument;
    for (Session* s : sessions_) {
      if (!s->started()) continue;
      const bool owner = s->client_id() == order->ticket.clientId || s->auto_bound();
      switch (event.kind) {
        case OrderEvent::Kind::Changed:
          if (owner) {
            s->send(protocol::open_order(*order));
            s->send(protocol::order_status(*order));
          }
          break;
        case OrderEvent::Kind::Cancelled:
          if (owner) s->send_error(order->ticket.orderId, 202, "Order Canceled - reason:");
          break;
        case OrderEvent::Kind::Filled:
          s->report_fill(event.execution, owner);
          if (s->positions_subscribed()) {
            // Read after the fill, so quantity and average cost already include it.
            const Position* p = ledger_.position(instrument.conId);
            s->send(protocol::position(ledger_.account(), instrument, p->quantity, p->avgCost));
          }
          s->send_account_summaries();
          break;
      }
    }
  }
}

// The loop has no exit of its own and ends only when the coroutine is stopped. The step comes
// before reprice so orders see the new prices, and events are published before ticks.
boost::asio::awaitable<void> Venue::run_market() {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  for (;;) {
    timer.expires_after(std::chrono::milliseconds(options_.tickMillis));
    co_await timer.async_wait(boost::asio::use_awaitable);
    market_.step();
    orders_.reprice();
    publish_order_events();
    for (Session* s : sessions_) s->send_ticks();
  }
}

}  // namespace sim
