/*
 * Runs one client link as two coroutines sharing the socket: run reads bytes, splits them into
 * frames and hands each to on_frame, while write_loop drains outbox_ one frame at a time. send
 * only queues a frame and cancels wake_, whose wait is how write_loop sleeps; open_ and closing_
 * tell both loops when to stop. on_frame decodes and journals each request, applies the fault
 * switches, and dispatch routes it to the handle overload for its type. Subscription maps keep
 * what each request asked for and what was last sent, so the public send methods push only updates
 * that are due.
 */
#include "tws-sim/server/session.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/json/serialize.hpp>
#include <date/date.h>
#include <date/tz.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "tws-sim/market/fundamentals.hpp"
#include "tws-sim/market/scanner.hpp"
#include "tws-sim/protocol/replies.hpp"
#include "wire/fields.hpp"
#include "wire/message_ids.hpp"

namespace sim {

namespace asio = boost::asio;
using asio::use_awaitable;

namespace {

constexpr const char* kNoSecurity = "No security definition has been found for the request";

// The id a request is answered under: its request or order id, or -1.
int answer_id(const protocol::Request& request) {
  // The requires-expressions choose by whether the request type has the member: one with reqId
  // uses it, one with only orderId uses that, any other gets -1.
  return std::visit(
      [](const auto& r) -> int {
        if constexpr (requires { r.reqId; }) return r.reqId;
        else if constexpr (requires { r.orderId; }) return r.orderId;
        else return -1;
      },
      request);
}

std::string connection_time(std::chrono::sys_seconds now) {
  // The instant is shown as New York local time but labelled US/Eastern, the zone name written in
  // the hello.
  return date::format("%Y%m%d %H:%M:%S US/Eastern", date::make_zoned("America/New_York", now));
}

// "v100..176" or "v176", perhaps followed by connect options.
bool parse_version_range(const std::string& text, int& min, int& max) {
  // "v100..176" gives min 100 and max 176, "v176" gives 176 for both; anything after the numbers
  // is not examined, and a range with min above max is refused.
  if (text.empty() || text[0] != 'v') return false;
  const char* p = text.data() + 1;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(p, end, min);
  if (r.ec != std::errc{}) return false;
  max = min;
  if (end - r.ptr >= 2 && r.ptr[0] == '.' && r.ptr[1] == '.') {
    auto r2 = std::from_chars(r.ptr + 2, end, max);
    if (r2.ec != std::errc{}) return false;
  }
  return min <= max;
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, Venue& venue)
    : socket_(std::move(socket)), venue_(venue), wake_(socket_.get_executor()) {
  // A timer set to the far future never fires by itself: write_loop's wait on it ends only when
  // send, close_now or close_after_sending cancels it.
  wake_.expires_at(asio::steady_timer::time_point::max());
}

void Session::send_error(int id, int code, const std::string& english) {
  send(protocol::error_message(id, code, localized_error_text(code, english, venue_.options().textLocale)));
}

void Session::send(std::string frame) {
  // Once closing or closed, frames are dropped, so nothing follows an error queued before
  // close_after_sending.
  if (!open_ || closing_) return;
  outbox_.push_back(std::move(frame));
  wake_.cancel();
}

asio::awaitable<void> Session::write_loop() {
  // Holding self keeps the Session and its socket alive for the whole loop, even after run has
  // finished.
  auto self = shared_from_this();
  while (open_) {
    if (outbox_.empty()) {
      // With closing_ set, the loop leaves only once the queue is empty, so every frame queued
      // before the close is written first.
      if (closing_) break;
      boost::system::error_code ignored;
      // Cancellation is the normal wake-up, so its error is ignored and the loop rechecks the
      // queue and open_.
      co_await wake_.async_wait(asio::redirect_error(use_awaitable, ignored));
      continue;
    }
    boost::system::error_code ec;
    // The frame stays at the front of the deque until the write completes, which keeps the buffer
    // alive; a write error ends the loop and closes the link.
    co_await asio::async_write(socket_, asio::buffer(outbox_.front()), asio::redirect_error(use_awaitable, ec));
    if (ec) break;
    outbox_.pop_front();
  }
  close_now();
}

void Session::close_now() {
  // Checking open_ makes a second call harmless, since both loops, faults and write errors can all
  // reach here.
  if (!open_) return;
  open_ = false;
  boost::system::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  // Cancelling the wait lets a sleeping write_loop wake, see open_ false and exit.
  wake_.cancel();
}

void Session::close_after_sending() {
  // The socket stays open until write_loop has flushed the queue and then calls close_now itself.
  closing_ = true;
  wake_.cancel();
}

asio::awaitable<bool> Session::handshake() {
  // "API\0", then a length-prefixed "vMIN..MAX".
  char prefix[8];
  // Reads exactly 8 bytes: the 4-byte marker and a 4-byte length; a short read throws, which run
  // treats as the client leaving.
  co_await asio::async_read(socket_, asio::buffer(prefix), use_awaitable);
  boost::json::object entry{{"msg", "handshake"}};
  if (std::string_view(prefix, 4) != std::string_view("API\0", 4)) {
    entry["accepted"] = false;
    venue_.journal().record(connection_, entry);
    co_return false;
  }
  const auto* b = reinterpret_cast<const unsigned char*>(prefix + 4);
  // Big-endian: bytes 00 00 00 09 give 9, the length of "v100..176".
  const std::size_t length = (std::size_t{b[0]} << 24) | (std::size_t{b[1]} << 16) | (std::size_t{b[2]} << 8) | b[3];
  // A length above 4096 ends the link without a journal entry and without reading the body.
  if (length > 4096) co_return false;
  std::string versions(length, '\0');
  co_await asio::async_read(socket_, asio::buffer(versions), use_awaitable);
  entry["versions"] = versions;
  int min = 0, max = 0;
  const bool readable = parse_version_range(versions, min, max);
  const int offered = venue_.options().serverVersion;
  // The hello carries the lower of the client's maximum and the configured version: a client
  // offering v100..187 to a server set to 176 is answered with 176.
  const int chosen = std::min(max, offered);
  // A client that cannot speak the pinned version is refused by closing, as TWS
  // does. An older server (--version below it) answers its own version whatever
  // the client asked, so that the client is the one to refuse.
  const bool accepted = readable && (offered < tws::wire::kServerVersion || max >= tws::wire::kServerVersion);
  entry["accepted"] = accepted;
  if (accepted) entry["serverVersion"] = chosen;
  venue_.journal().record(connection_, entry);
  if (!accepted) co_return false;
  send(protocol::server_hello(chosen, connection_time(venue_.market().now())));
  co_return true;
}

asio::awaitable<void> Session::run() {
  auto self = shared_from_this();
  // The number is taken before anything is journalled, so every entry for this link, the
  // handshake's included, carries it.
  connection_ = venue_.next_connection_number();
  venue_.join(this);
  // The writer must run before the handshake, since the server hello is delivered through the
  // outbox like any other frame.
  asio::co_spawn(socket_.get_executor(), write_loop(), asio::detached);
  try {
    if (co_await handshake()) {
      tws::wire::FrameSplitter splitter;
      char buffer[64 * 1024];
      // FrameSplitter keeps partial frames across reads; the inner loop takes every complete frame
      // the latest bytes finished.
      while (open_) {
        const std::size_t n = co_await socket_.async_read_some(asio::buffer(buffer), use_awaitable);
        splitter.append(std::string_view(buffer, n));
        // Checking open_ per frame means a fault that closes the link also discards frames already
        // buffered behind the one that closed it.
        while (open_) {
          auto payload = splitter.next();
          if (!payload) break;
          on_frame(*payload);
        }
      }
    }
  } catch (const std::exception&) {
    // The client went away or sent a frame no TWS would read; either ends the link.
  }
  // However the loop ended, the socket is closed and the session leaves the venue; close_now does
  // nothing if already closed.
  close_now();
  venue_.leave(this);
}

void Session::on_frame(const std::string& payload) {
  // Counted before decoding, so frames that fail to decode also advance the dropAfter count.
  ++received_;
  protocol::Decoded decoded;
  try {
    decoded = protocol::decode_request(payload);
  } catch (const tws::wire::WireError& e) {
    venue_.journal().record(connection_, {{"msg", "malformed"}, {"error", e.what()}});
    // An undecodable frame is journalled and answered with error 320, but the link stays open.
    send_error(-1, 320, std::string("Error reading request: ") + e.what());
    return;
  }
  const std::string name = decoded.journal["msg"].as_string().c_str();
  // Journalled before any fault is checked, so dropped, ignored and delayed requests still appear
  // in the journal.
  venue_.journal().record(connection_, std::move(decoded.journal));

  const auto& options = venue_.options();
  // With dropAfter 3, the fourth message is journalled and then the link closes without an answer.
  if (options.dropAfter > 0 && received_ > options.dropAfter) return close_now();
  // Faults are tried in this order and the first that applies decides: drop, ignore, malformed
  // reply, error, then delay.
  if (options.fault(Fault::Kind::DropOn, name)) return close_now();
  if (options.fault(Fault::Kind::Ignore, name)) return;
  if (options.fault(Fault::Kind::Malformed, name)) {
    // A length prefix far above any real message, then a little garbage.
    return send(std::string("\x7f\xff\xff\xf0garbage", 11));
  }
  if (const Fault* f = options.fault(Fault::Kind::Error, name))
    return send_error(answer_id(decoded.request), f->code, f->text);
  if (const Fault* f = options.fault(Fault::Kind::Delay, name)) {
    // The coroutine gets its own copy of the request and a shared pointer to the session, so both
    // outlive this call.
    asio::co_spawn(socket_.get_executor(), dispatch_later(shared_from_this(), decoded.request, f->millis),
                   asio::detached);
    return;
  }
  dispatch(decoded.request);
}

// A static function, not a capturing lambda: the coroutine frame must own its
// arguments, and a lambda's captures die with the lambda before the timer fires.
asio::awaitable<void> Session::dispatch_later(std::shared_ptr<Session> self, protocol::Request request, int millis) {
  asio::steady_timer timer(self->socket_.get_executor(), std::chrono::milliseconds(millis));
  co_await timer.async_wait(use_awaitable);
  // The link may have closed during the wait; then the request is never handled.
  if (self->open_) self->dispatch(request);
}

void Session::dispatch(const protocol::Request& request) {
  std::visit([this](const auto& r) { handle(r); }, request);
  // Runs after every handled request, so order changes a handler made are reported straight away.
  venue_.publish_order_events();
}

void Session::handle(const protocol::StartApi& r) {
  // If the id is taken, the error is queued first and close_after_sending lets it reach the client
  // before the link closes.
  if (!venue_.claim_client_id(r.clientId, this)) {
    send_error(-1, 326, "Unable to connect as the client id is already in use. Retry with a unique client id.");
    close_after_sending();
    return;
  }
  // clientId_ changes only after a successful claim; until then it stays -1.
  clientId_ = r.clientId;
  started_ = true;
  send(protocol::next_valid_id(venue_.orders().next_order_id()));
  send(protocol::managed_accounts(venue_.ledger().account()));
  // The farm notices every TWS sends after a connect; they belong to no request.
  send_error(-1, 2104, "Market data farm connection is OK:usfarm");
  send_error(-1, 2106, "HMDS data farm connection is OK:ushmds");
  send_error(-1, 2158, "Sec-def data farm connection is OK:secdefnj");
}

void Session::handle(const protocol::RequestIds&) { send(protocol::next_valid_id(venue_.orders().next_order_id())); }

void Session::handle(const protocol::ContractDataRequest& r) {
  const auto matches = venue_.universe().complete(r.contract);
  // No match gives error 200 and no end message; otherwise every match is sent, then the end
  // marker.
  if (matches.empty()) return send_error(r.reqId, 200, kNoSecurity);
  for (const auto* i : matches) send(protocol::contract_data(r.reqId, *i));
  send(protocol::contract_data_end(r.reqId));
}

void Session::handle(const protocol::MatchingSymbolsRequest& r) {
  send(protocol::symbol_samples(r.reqId, venue_.universe().matching_symbols(r.pattern)));
}

void Session::send_account_summary(int reqId, const std::string& tags) {
  const auto& ledger = venue_.ledger();
  for (const auto& v : ledger.summary(venue_.market()))
    if (summary_tag_requested(tags, v.tag))
      send(protocol::account_summary(reqId, ledger.account(), v.tag, v.value, v.currency));
  send(protocol::account_summary_end(reqId));
}

void Session::send_account_summaries() {
  for (const auto& [reqId, tags] : summarySubscriptions_) send_account_summary(reqId, tags);
}

void Session::handle(const protocol::AccountSummaryRequest& r) {
  // A repeated reqId replaces the earlier tags; this map is what send_account_summaries replays.
  summarySubscriptions_[r.reqId] = r.tags;
  send_account_summary(r.reqId, r.tags);
}

void Session::handle(const protocol::AccountSummaryCancel& r) { summarySubscriptions_.erase(r.reqId); }

void Session::handle(const protocol::PositionsRequest&) {
  positionsSubscribed_ = true;
  const auto& ledger = venue_.ledger();
  for (const auto& p : ledger.positions())
    if (p.quantity != 0.0) send(protocol::position(ledger.account(), *p.instrument, p.quantity, p.avgCost));
  send(protocol::position_end());
}

void Session::handle(const protocol::PositionsCancel&) { positionsSubscribed_ = false; }

void Session::handle(const protocol::OpenOrdersRequest& r) {
  using Scope = protocol::OpenOrdersRequest::Scope;
  if (r.scope == Scope::Auto) {
    // Only client 0 may take over the orders of TWS's own window.
    autoBound_ = r.autoBind && clientId_ == 0;
    return;
  }
  for (const SimOrder* o : venue_.orders().open_orders()) {
    // Own scope shows only this client's orders unless auto-bound; any other scope shows every
    // open order.
    if (r.scope == Scope::Own && o->ticket.clientId != clientId_ && !autoBound_) continue;
    send(protocol::open_order(*o));
    send(protocol::order_status(*o));
  }
  send(protocol::open_order_end());
}

void Session::handle(const protocol::MarketDataTypeRequest& r) { marketDataType_ = r.marketDataType; }

void Session::send_quote(int reqId, MarketSubscription& sub, bool everything) {
  namespace tick = protocol::tick;
  const Quote& q = venue_.market().quote(sub.instrument->conId);
  const bool d = sub.delayed;
  // Each field is compared with what was last sent, so a tick goes out only when its price or size
  // changed, unless everything is set.
  if (everything || q.bid != sub.sent.bid || q.bidSize != sub.sent.bidSize)
    send(protocol::tick_price(reqId, d ? tick::DELAYED_BID : tick::BID, q.bid, q.bidSize));
  if (everything || q.ask != sub.sent.ask || q.askSize != sub.sent.askSize)
    send(protocol::tick_price(reqId, d ? tick::DELAYED_ASK : tick::ASK, q.ask, q.askSize));
  if (everything || q.last != sub.sent.last || q.lastSize != sub.sent.lastSize)
    send(protocol::tick_price(reqId, d ? tick::DELAYED_LAST : tick::LAST, q.last, q.lastSize));
  if (everything || q.high != sub.sent.high) send(protocol::tick_price(reqId, d ? tick::DELAYED_HIGH : tick::HIGH, q.high, 0));
  if (everything || q.low != sub.sent.low) send(protocol::tick_price(reqId, d ? tick::DELAYED_LOW : tick::LOW, q.low, 0));
  if (everything || q.volume != sub.sent.volume)
    send(protocol::tick_size(reqId, d ? tick::DELAYED_VOLUME : tick::VOLUME, q.volume));
  // Close and open are sent only in the full first picture, never as changes.
  if (everything) send(protocol::tick_price(reqId, d ? tick::DELAYED_CLOSE : tick::CLOSE, q.close, 0));
  if (everything) send(protocol::tick_price(reqId, d ? tick::DELAYED_OPEN : tick::OPEN, q.open, 0));
  // Recording the quote as sent is what makes the next call send only differences.
  sub.sent = q;
}

void Session::send_ticks() {
  for (auto& [reqId, sub] : quotes_) send_quote(reqId, sub, false);
  send_pnl_changes();
}

const Instrument* Session::resolve_one(const ContractQuery& query, int id) {
  const auto matches = venue_.universe().complete(query);
  // Exactly one match is required; none and several both answer error 200 and return null, so
  // callers just return.
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    send_error(id, 200, kNoSecurity);
  } else {
    send_error(id, 200, "The contract description specified for " + query.symbol + " is ambiguous.");
  }
  return nullptr;
}

void Session::handle(const protocol::MarketDataRequest& r) {
  const Instrument* instrument = resolve_one(r.contract, r.reqId);
  if (instrument == nullptr) return;
  // Market data types 3 and 4 ask for delayed data.
  const bool wantsDelayed = marketDataType_ == 3 || marketDataType_ == 4;
  if (!instrument->liveData && !wantsDelayed)
    return send_error(
        r.reqId, 354, "Requested market data is not subscribed.Delayed market data is available.");
  // Delayed follows the instrument alone: one with live data is streamed live even when delayed
  // data was asked for.
  MarketSubscription sub{instrument, !instrument->liveData, Quote{}};
  send(protocol::tick_req_params(r.reqId, min_tick(*instrument), "9c0001"));
  if (sub.delayed)
    send_error(r.reqId, 10167, "Requested market data is not subscribed. Displaying delayed market data.");
  send(protocol::market_data_type(r.reqId, sub.delayed ? 3 : 1));
  send_quote(r.reqId, sub, true);
  // A snapshot gets the full picture and an end marker but is not kept, so later price moves do
  // not update it.
  if (r.snapshot) return send(protocol::tick_snapshot_end(r.reqId));
  // A repeated reqId replaces the earlier subscription and its last-sent quote.
  quotes_[r.reqId] = sub;
}

void Session::handle(const protocol::MarketDataCancel& r) { quotes_.erase(r.reqId); }

void Session::handle(const protocol::HistoricalDataRequest& r) {
  const Instrument* instrument = resolve_one(r.contract, r.reqId);
  if (instrument == nullptr) return;
  try {
    // Bars end at the market's current time; a BarRequestError becomes an error under the same
    // reqId with its own code and text.
    send(protocol::historical_data(r.reqId, venue_.history().bars(*instrument, r.bars, venue_.market().now())));
  } catch (const BarRequestError& e) {
    send_error(r.reqId, e.code, e.what());
  }
}

void Session::handle(const protocol::HistoricalDataCancel&) {}

void Session::handle(const protocol::FundamentalDataRequest& r) {
  const auto matches = venue_.universe().complete(r.contract);
  // Fundamentals need exactly one matching stock and the ReportSnapshot type; the report also
  // depends on the seed, so the same seed gives the same report.
  const Instrument* stock = matches.size() == 1 && matches.front()->secType == "STK" ? matches.front() : nullptr;
  if (stock == nullptr || r.reportType != "ReportSnapshot")
    return send_error(
        r.reqId, 430, "We are sorry, but fundamentals data for the security specified is not available.Not allowed");
  send(protocol::fundamental_data(r.reqId, snapshot_report(*stock, venue_.options().seed)));
}

void Session::handle(const protocol::FundamentalDataCancel&) {}

void Session::handle(const protocol::ScannerRequest& r) {
  try {
    send(protocol::scanner_data(r.reqId, run_scan(venue_.universe(), venue_.market(), r.scan)));
  } catch (const ScanError& e) {
    send_error(r.reqId, e.code, e.what());
  }
}

void Session::handle(const protocol::ScannerCancel&) {}

void Session::handle(const protocol::PlaceOrderRequest& r) {
  const Instrument* instrument = resolve_one(r.contract, r.orderId);
  if (instrument == nullptr) return;
  OrderTicket ticket = r.ticket;
  ticket.instrument = instrument;
  // The session's client id replaces whatever the request carried, since open-order and execution
  // replies filter on it.
  ticket.clientId = clientId_;
  if (auto reject = venue_.orders().place(ticket))
    send_error(r.orderId, reject->code, reject->message);
}

void Session::handle(const protocol::CancelOrderRequest& r) {
  if (auto reject = venue_.orders().cancel(r.orderId))
    send_error(r.orderId, reject->code, reject->message);
}

void Session::send_account_values() {
  const auto& ledger = venue_.ledger();
  for (const auto& v : ledger.summary(venue_.market()))
    send(protocol::account_value(v.tag, v.value, v.currency, ledger.account()));
}

void Session::send_portfolio_row(const Position& p) {
  const auto& ledger = venue_.ledger();
  send(protocol::portfolio_value(p, ledger.value(p, venue_.market()), ledger.account()));
}

void Session::handle(const protocol::AccountUpdatesRequest& r) {
  // Unsubscribing only clears the flag, which report_fill checks before pushing values.
  accountUpdates_ = r.subscribe;
  if (!r.subscribe) return;
  const auto& ledger = venue_.ledger();
  send_account_values();
  // Unlike the positions reply, every position is listed, zero quantities included.
  for (const auto& p : ledger.positions()) send_portfolio_row(p);
  send(protocol::account_update_time(
      date::format("%H:%M", date::make_zoned("America/New_York",
                                             std::chrono::floor<std::chrono::minutes>(venue_.market().now())))));
  send(protocol::account_download_end(ledger.account()));
}

void Session::send_account_update_multi(int reqId, const protocol::AccountUpdatesMultiRequest& r) {
  static const char* const kLedgerAndNlv[] = {"NetLiquidation", "TotalCashValue", "SettledCash", "AccruedCash",
                                              "UnrealizedPnL", "RealizedPnL"};
  const auto& ledger = venue_.ledger();
  for (const auto& v : ledger.summary(venue_.market())) {
    // With ledgerAndNlv set, only these six tags pass; otherwise every summary value is sent.
    if (r.ledgerAndNlv && std::find(std::begin(kLedgerAndNlv), std::end(kLedgerAndNlv), v.tag) == std::end(kLedgerAndNlv))
      continue;
    send(protocol::account_update_multi(reqId, ledger.account(), r.modelCode, v.tag, v.value, v.currency));
  }
  send(protocol::account_update_multi_end(reqId));
}

void Session::handle(const protocol::AccountUpdatesMultiRequest& r) {
  accountMulti_[r.reqId] = r;
  send_account_update_multi(r.reqId, r);
}

void Session::handle(const protocol::AccountUpdatesMultiCancel& r) { accountMulti_.erase(r.reqId); }

void Session::send_pnl_changes() {
  const auto& ledger = venue_.ledger();
  for (auto& [reqId, sent] : pnl_) {
    auto frame = protocol::pnl(reqId, ledger.pnl(venue_.market()));
    // The serialized frame itself is the comparison: unchanged PnL yields the same text and is not
    // resent.
    if (frame != sent) send(sent = std::move(frame));
  }
  for (auto& [reqId, sub] : pnlSingle_) {
    const Position* p = ledger.position(sub.conId);
    // A contract with no position still gets a reply, with zero quantity and empty values.
    auto frame = p == nullptr ? protocol::pnl_single(reqId, 0, PositionValue{}, 0)
                              : protocol::pnl_single(reqId, p->quantity, ledger.value(*p, venue_.market()), p->realized);
    if (frame != sub.sent) send(sub.sent = std::move(frame));
  }
}

void Session::handle(const protocol::PnlRequest& r) {
  // Clearing the last-sent frame makes the next comparison differ, so the first PnL goes out at
  // once; a repeated reqId restarts the same way.
  pnl_[r.reqId].clear();
  send_pnl_changes();
}

void Session::handle(const protocol::PnlCancel& r) { pnl_.erase(r.reqId); }

void Session::handle(const protocol::PnlSingleRequest& r) {
  pnlSingle_[r.reqId] = PnlSingleSubscription{r.conId, ""};
  send_pnl_changes();
}

void Session::handle(const protocol::PnlSingleCancel& r) { pnlSingle_.erase(r.reqId); }

namespace {

bool matches(const protocol::ExecutionFilter& f, const Execution& x) {
  auto same = [](const std::string& wanted, const std::string& value) { return wanted.empty() || wanted == value; };
  // Executions record the side as BOT or something else, while the filter uses BUY or SELL, so the
  // side is translated first.
  const std::string side = x.side == "BOT" ? "BUY" : "SELL";
  return (f.clientId == 0 || f.clientId == x.clientId) && same(f.account, x.account) &&
         same(f.symbol, x.instrument->symbol) && same(f.secType, x.instrument->secType) &&
         (f.exchange.empty() || f.exchange == x.instrument->exchange) && same(f.side, side) &&
         (f.time.empty() || x.time.substr(0, 17) >= f.time.substr(0, 17));
}

}  // namespace

void Session::handle(const protocol::ExecutionsRequest& r) {
  // A client sees the fills of its own orders; client 0 sees every client's.
  for (const auto& x : venue_.orders().executions()) {
    if (clientId_ != 0 && x.clientId != clientId_) continue;
    if (!matches(r.filter, x)) continue;
    send(protocol::execution_data(r.reqId, x));
    // Each fill's commission report follows its execution details.
    send(protocol::commission_report(x));
  }
  send(protocol::execution_data_end(r.reqId));
}

void Session::handle(const protocol::CompletedOrdersRequest&) {
  for (const SimOrder* o : venue_.orders().completed_orders()) send(protocol::completed_order(*o));
  send(protocol::completed_orders_end());
}

// Nothing is sent here; the resulting cancellations are reported by publish_order_events in
// dispatch.
void Session::handle(const protocol::GlobalCancelRequest&) { venue_.orders().cancel_all(); }

void Session::handle(const protocol::UnknownMessage& r) {
  // TWS answers a request it cannot read rather than dropping it.
  send_error(-1, 320, "Error reading request. Unsupported message id " +
                                             std::to_string(r.messageId) + ".");
}

void Session::report_fill(const Execution& execution, bool owner) {
  // Only the placing client gets the execution itself, under reqId -1; account and PnL
  // subscriptions are refreshed on every call, owner or not.
  if (owner) {
    send(protocol::execution_data(-1, execution));
    send(protocol::commission_report(execution));
  }
  const auto& ledger = venue_.ledger();
  if (accountUpdates_) {
    send_account_values();
    if (const Position* p = ledger.position(execution.instrument->conId)) send_portfolio_row(*p);
  }
  for (const auto& [reqId, r] : accountMulti_) send_account_update_multi(reqId, r);
  send_pnl_changes();
}

}  // namespace sim
