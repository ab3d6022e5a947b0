/*
 * TwsClient implements the broker interface over a WireConnection, with ClientState holding the
 * waits, ids, positions, orders and quotes. connect opens the socket and checks the greeting's
 * version, then starts reading so every message goes through dispatch_message into state_. It then
 * sends START_API, waits for the session, asks for positions, open orders and the market data
 * type, and waits for the initial sync. Each request method checks the link, takes an id, encodes,
 * registers a Pending through start and sends, then returns ask or ask_then_cancel. Those wait
 * with a time-out and forget the id afterwards. unlink is the one teardown path for disconnect, a
 * lost link, a failed connect and the destructor.
 */
#include "twsclient/client/tws_client.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "twsclient/client/message_table.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws {

namespace asio = boost::asio;
using broker::Awaitable;

namespace {
// TWS error codes given as empty_on: for contract details and for fundamental reports they end the
// wait with an empty answer instead of a failure.
constexpr int kNoSecurityDefinition = 200;
constexpr int kNoFundamentalData = 430;

// When both conIds are set, only they decide. If either is 0, the fields are compared one by one,
// so a conId-only contract never matches one given by fields.
bool same_instrument(const broker::Contract& a, const broker::Contract& b) {
  if (a.conId != 0 && b.conId != 0) return a.conId == b.conId;
  return a.symbol == b.symbol && a.secType == b.secType && a.exchange == b.exchange && a.currency == b.currency &&
         a.lastTradeDateOrContractMonth == b.lastTradeDateOrContractMonth && a.strike == b.strike && a.right == b.right;
}

std::string address(const std::string& host, int port) { return host + ":" + std::to_string(port); }
}  // namespace

TwsClient::TwsClient(asio::any_io_executor executor) : executor_(executor), state_(executor) {}

// Tearing down through unlink closes the socket and hands state_ the reason before the members go.
TwsClient::~TwsClient() { disconnect(); }

void TwsClient::set_timeouts(Duration connect, Duration request, Duration historical) {
  connect_timeout_ = connect;
  request_timeout_ = request;
  historical_timeout_ = historical;
}

Awaitable<void> TwsClient::connect(std::string host, int port, int clientId) {
  // A second connect first ends the old link and its waits.
  if (connection_) disconnect();
  auto connection = std::make_shared<WireConnection>(executor_);
  connection_ = connection;
  // The session wait exists before reading starts, so the answer to START_API has something to
  // complete.
  auto session = state_.begin_session();

  // One deadline for the whole handshake: it closes the socket, which ends
  // whatever step is under way.
  const std::string where = address(host, port);
  const std::string too_slow = "Timed out connecting to TWS at " + where;
  auto timed_out = std::make_shared<bool>(false);
  asio::steady_timer deadline(executor_, connect_timeout_);
  // The handler acts only while connection_ is still this attempt's connection. A cancel, a
  // destroyed timer, or a newer connect or disconnect leaves the current link alone.
  deadline.async_wait([this, connection, timed_out, too_slow](const boost::system::error_code& ec) {
    if (ec || connection_ != connection) return;
    *timed_out = true;
    unlink(too_slow);
  });

  session::ServerGreeting greeting;
  try {
    greeting = co_await connection->open(host, port);
  } catch (const boost::system::system_error& e) {
    // When the deadline closed the socket, the error from open is reported as the time-out, not as
    // a refusal.
    fail_connect(*timed_out ? too_slow : "Could not connect to TWS at " + where + ": " + e.code().message());
  } catch (const wire::WireError& e) {
    // Not TWS, or a TWS gone wrong: the socket is let go like any failed attempt.
    fail_connect("TWS at " + where + " answered the greeting with a message that cannot be read: " + e.what());
  }
  // Reached only after open succeeded, since fail_connect never returns.
  if (greeting.serverVersion != wire::kServerVersion)
    fail_connect("TWS at " + where + " offers API version " + std::to_string(greeting.serverVersion) +
                 "; this client speaks version " + std::to_string(wire::kServerVersion) + " only");

  connection->start_reading(*this);
  // Sent with connection->send directly: send() would refuse, because linked_ is not yet set
  // during the handshake.
  connection->send(session::encode_start_api(clientId).frame());
  try {
    // Fails at once if TWS refuses the client id or drops the socket; the
    // deadline bounds it otherwise.
    co_await session->wait(connect_timeout_);
    // These three go out only after TWS has accepted the client id.
    connection->send(account::encode_positions_request().frame());
    connection->send(orders::encode_open_orders_request().frame());
    connection->send(market_data::encode_market_data_type(market_data::kDelayedWhereNotLive).frame());
    co_await state_.begin_initial_sync()->wait(connect_timeout_);
  } catch (const RequestFailed& e) {
    fail_connect(*timed_out ? too_slow : "TWS at " + where + " refused the connection: " + e.what());
  }
  deadline.cancel();
  // A socket closed by the deadline or by TWS while the last wait finished still fails the
  // connect.
  if (!connection->is_open()) fail_connect(too_slow);
  // linked_ is set last, so isConnected and every public request stay false until the whole
  // handshake has passed.
  linked_ = true;
  client_id_ = clientId;
}

void TwsClient::fail_connect(const std::string& reason) {
  unlink(reason);
  throw RequestFailed(reason);
}

bool TwsClient::isConnected() const { return linked_ && connection_ && connection_->is_open(); }

void TwsClient::disconnect() { unlink("Disconnected from TWS"); }

void TwsClient::unlink(const std::string& reason) {
  linked_ = false;
  subscriptions_.clear();
  // connection_ is emptied before close runs, so anything that checks it afterwards, such as the
  // deadline handler, sees no link.
  if (auto connection = std::move(connection_)) connection->close();
  state_.unlink(reason);
}

void TwsClient::on_message(std::string_view payload) { dispatch_message(payload, state_); }

// A loss during connect is not announced as a notice; connect reports it by throwing instead.
void TwsClient::on_link_lost(const std::string& reason) {
  const bool was_linked = linked_;
  unlink(reason);
  if (was_linked) state_.notice("⚠️ TWS link lost: " + reason);
}

void TwsClient::require_link() const {
  if (!isConnected()) throw RequestFailed("Not connected to TWS");
}

void TwsClient::send(const wire::Encoder& message) {
  require_link();
  connection_->send(message.frame());
}

template <typename T>
Awaitable<T> TwsClient::ask(int id, std::shared_ptr<Pending<T>> pending, Duration timeout) {
  // The destructor runs when the coroutine frame ends, on return or throw. It passes the request's
  // pointer, so state_ forgets the id only for this request.
  struct Forget {
    ClientState& state;
    int id;
    const PendingRequest* request;
    ~Forget() { state.forget(id, request); }
  } forget{state_, id, pending.get()};
  try {
    co_return co_await pending->wait(timeout);
  } catch (const RequestFailed&) {
    // Silence in the middle of a message is a broken stream, not a slow answer: the
    // rest would be read as the start of the next message.
    if (pending->timed_out() && connection_ && connection_->stalled_mid_frame(std::chrono::seconds(10)))
      on_link_lost("TWS stopped in the middle of a message");
    throw;
  }
}

// The public operations below are plain functions that check the link, encode
// and send before they hand back the wait: a refused request (a NUL in a text,
// no link) fails at the call and leaves nothing half sent. They also keep their
// by-value arguments out of coroutine frames.

template <typename T>
std::shared_ptr<Pending<T>> TwsClient::start(int id, const wire::Encoder& request, std::string what,
                                             std::set<int> empty_on) {
  // The wait is registered before sending, so an answer that arrives at once finds it. If send
  // throws, the registration stays behind for state_.
  auto pending = state_.expect<T>(id, std::move(what), std::move(empty_on));
  send(request);
  return pending;
}

Awaitable<std::vector<broker::ContractDetails>> TwsClient::requestContractDetails(const broker::Contract& contract) {
  require_link();
  const int id = state_.take_id();
  const auto request = contracts::encode_contract_details_request(id, contract);
  auto pending = start<std::vector<broker::ContractDetails>>(id, request, "contract details request", {kNoSecurityDefinition});
  return ask(id, std::move(pending), request_timeout_);
}

Awaitable<std::vector<broker::Contract>> TwsClient::qualifyContract(broker::Contract contract) {
  return contracts_of(requestContractDetails(contract));
}

// Static, so the coroutine keeps no pointer to the client; it only copies each contract out of the
// details.
Awaitable<std::vector<broker::Contract>> TwsClient::contracts_of(Awaitable<std::vector<broker::ContractDetails>> details) {
  const auto found = co_await std::move(details);
  std::vector<broker::Contract> contracts;
  contracts.reserve(found.size());
  for (const auto& d : found) contracts.push_back(d.contract);
  co_return contracts;
}

Awaitable<std::vector<broker::SymbolMatch>> TwsClient::findMatchingSymbols(std::string pattern) {
  require_link();
  const int id = state_.take_id();
  const auto request = contracts::encode_matching_symbols_request(id, pattern);
  return ask(id, start<std::vector<broker::SymbolMatch>>(id, request, "matching symbols request"), request_timeout_);
}

Awaitable<std::vector<broker::AccountSummaryRow>> TwsClient::requestAccountSummary() {
  require_link();
  const int id = state_.take_id();
  const auto request = account::encode_account_summary_request(id, "All", account::kAllSummaryTags);
  return ask_then_cancel(id, start<std::vector<broker::AccountSummaryRow>>(id, request, "account summary request"),
                         account::encode_cancel_account_summary(id), request_timeout_, CancelWhen::answered_or_given_up);
}

template <typename T>
Awaitable<T> TwsClient::ask_then_cancel(int id, std::shared_ptr<Pending<T>> pending, wire::Encoder cancel,
                                        Duration timeout, CancelWhen when) {
  T answer;
  try {
    // pending is passed by copy because its timed_out flag is read after the wait ends.
    answer = co_await ask(id, pending, timeout);
  } catch (const RequestFailed&) {
    // After an error TWS has ended the request itself; after silence it has not,
    // and must not go on working or streaming into nowhere.
    if (pending->timed_out() && isConnected()) send(cancel);
    throw;
  }
  // A subscription's first answer is all the agent wants; TWS would keep updating it.
  if (when == CancelWhen::answered_or_given_up && isConnected()) send(cancel);
  co_return answer;
}

std::vector<broker::PositionRow> TwsClient::currentPositions() const { return state_.positions(); }

std::vector<std::shared_ptr<broker::OrderHandle>> TwsClient::currentOpenOrders() const { return state_.open_orders(); }

std::shared_ptr<broker::OrderHandle> TwsClient::placeOrder(const broker::Contract& contract, broker::Order order) {
  require_link();
  // Order ids come from the same counter as request ids, so they never clash with an open request.
  order.orderId = state_.take_id();
  order.clientId = client_id_;
  const auto request = orders::encode_place_order(order.orderId, contract, order);
  auto handle = std::make_shared<broker::OrderHandle>();
  handle->contract = contract;
  handle->order = order;
  // Until TWS reports, the handle shows PendingSubmit with the order's quantity in the third
  // field; an unset quantity becomes 0.
  const double quantity = order.totalQuantity == broker::UNSET_DOUBLE ? 0.0 : order.totalQuantity;
  handle->orderStatus = broker::OrderStatus{"PendingSubmit", 0.0, quantity, 0.0};
  // Tracked before sending, so a status report arriving right after the send finds the handle.
  state_.track_order(handle);
  send(request);
  return handle;
}

// Without a link, send throws RequestFailed; the handle is left untouched either way.
void TwsClient::cancelOrder(const broker::Order& order) { send(orders::encode_cancel_order(order.orderId)); }

std::shared_ptr<broker::LiveQuote> TwsClient::reqMktData(const broker::Contract& contract) {
  require_link();
  const int id = state_.take_id();
  const auto request = market_data::encode_market_data_request(id, contract);
  auto quote = std::make_shared<broker::LiveQuote>();
  quote->contract = contract;
  // The quote is tracked and recorded before sending, so the first ticks have a place to land.
  state_.track_quote(id, quote);
  subscriptions_.push_back({id, contract});
  send(request);
  return quote;
}

void TwsClient::cancelMktData(const broker::Contract& contract) {
  // The link, and every subscription with it, may have gone while the caller waited
  // for ticks; what the quote holds then is not a snapshot, and the caller must know.
  require_link();
  // Searching from the back ends the latest matching subscription. With no match, nothing is sent
  // and nothing is thrown.
  for (auto it = subscriptions_.rbegin(); it != subscriptions_.rend(); ++it) {
    if (!same_instrument(it->contract, contract)) continue;
    const int id = it->tickerId;
    // std::next(it).base() is the forward iterator to the same element; returning right after the
    // erase means the invalid iterator is never used again.
    subscriptions_.erase(std::next(it).base());
    state_.drop_quote(id);
    send(market_data::encode_cancel_market_data(id));
    return;
  }
}

Awaitable<std::vector<broker::HistoricalBar>> TwsClient::requestHistoricalBars(const broker::Contract& contract,
                                                                               broker::BarRequest bars) {
  require_link();
  const int id = state_.take_id();
  const auto request = historical::encode_historical_request(id, contract, bars);
  // A one-off request with its own, longer time-out: it is cancelled only when the wait gives up.
  return ask_then_cancel(id, start<std::vector<broker::HistoricalBar>>(id, request, "historical data request"),
                         historical::encode_cancel_historical(id), historical_timeout_, CancelWhen::given_up);
}

Awaitable<std::string> TwsClient::requestFundamentalReport(const broker::Contract& contract, std::string reportType) {
  require_link();
  const int id = state_.take_id();
  const auto request = fundamentals::encode_fundamental_request(id, contract, reportType);
  return ask_then_cancel(id, start<std::string>(id, request, "fundamental data request", {kNoFundamentalData}),
                         fundamentals::encode_cancel_fundamental(id), request_timeout_, CancelWhen::given_up);
}

Awaitable<std::vector<broker::ScanRow>> TwsClient::requestScannerData(broker::ScannerSubscription subscription,
                                                                      std::vector<broker::TagValue> filters) {
  require_link();
  const int id = state_.take_id();
  const auto request = scanner::encode_scanner_subscription(id, subscription, filters);
  // The scan keeps streaming at TWS, so it is cancelled after its first answer too.
  return ask_then_cancel(id, start<std::vector<broker::ScanRow>>(id, request, "scanner subscription"),
                         scanner::encode_cancel_scanner_subscription(id), request_timeout_,
                         CancelWhen::answered_or_given_up);
}

}  // namespace tws
