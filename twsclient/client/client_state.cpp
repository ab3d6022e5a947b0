/*
 * Applies each decoded TWS message to the client's state and settles the waits registered for it.
 * A session is ready once both the next valid id and the managed accounts have arrived, in either
 * order. The initial sync completes once both position end and open order end have arrived.
 * Replies find their Pending by reqId through waiting, which also checks the result type, and the
 * handlers forget the id once the answer is complete. Errors go first to a waiting request, then
 * to a tracked order, then to a quote, and otherwise become a notice. unlink fails all outstanding
 * waits and drops what the link delivered.
 */
#include "twsclient/client/client_state.hpp"

#include <algorithm>

#include "twsclient/client/historical/bar_dates.hpp"

namespace tws {

namespace {
constexpr int kClientIdInUse = 326;
constexpr int kOrderRejected = 201;
constexpr int kOrderCancelled = 202;

// Makes a first status of filled 0, remaining equal to the order quantity (0 when unset), and
// average 0, so an order of 100 becomes {status, 0, 100, 0}. Later calls change only the status
// text.
void set_status(broker::OrderHandle& handle, const std::string& status) {
  if (!handle.orderStatus) {
    const double quantity = handle.order.totalQuantity == broker::UNSET_DOUBLE ? 0.0 : handle.order.totalQuantity;
    handle.orderStatus = broker::OrderStatus{status, 0.0, quantity, 0.0};
  } else {
    handle.orderStatus->status = status;
  }
}
}  // namespace

// Any other text, Submitted for example, counts as open.
bool is_open_status(const std::string& status) {
  return status != "Filled" && status != "Cancelled" && status != "ApiCancelled" && status != "Inactive";
}

// Resets all per-link state but leaves pending_ alone, since those requests are failed by unlink.
std::shared_ptr<Pending<SessionReady>> ClientState::begin_session() {
  session_ = std::make_shared<Pending<SessionReady>>(executor_, "connection handshake");
  ready_ = {};
  next_id_ = 0;
  have_next_id_ = have_accounts_ = have_positions_ = have_open_orders_ = false;
  session_error_.clear();
  positions_.clear();
  orders_.clear();
  quotes_.clear();
  return session_;
}

// Checks at once, so if both end markers have already arrived the wait finishes immediately.
std::shared_ptr<Pending<bool>> ClientState::begin_initial_sync() {
  initial_sync_ = std::make_shared<Pending<bool>>(executor_, "initial positions and open orders");
  check_initial_sync();
  return initial_sync_;
}

void ClientState::unlink(const std::string& reason) {
  // The map is moved out before failing, so anything a failure does to pending_ cannot disturb the
  // loop.
  auto waiting = std::move(pending_);
  pending_.clear();
  for (auto& [id, request] : waiting) request->fail(reason);
  // Appends TWS's last session-level error, giving a message such as "<reason>: <TWS text>".
  const std::string session_reason = session_error_.empty() ? reason : reason + ": " + session_error_;
  if (session_) session_->fail(session_reason);
  if (initial_sync_) initial_sync_->fail(session_reason);
  session_.reset();
  initial_sync_.reset();
  // What TWS told us describes a link that is gone; handles already given out
  // keep their last status.
  positions_.clear();
  orders_.clear();
  quotes_.clear();
}

// Finishes once and then drops the pointer, so later messages cannot finish it again.
void ClientState::check_session_ready() {
  if (session_ && have_next_id_ && have_accounts_) {
    session_->finish(ready_);
    session_.reset();
  }
}

void ClientState::check_initial_sync() {
  if (initial_sync_ && have_positions_ && have_open_orders_) {
    initial_sync_->finish(true);
    initial_sync_.reset();
  }
}

void ClientState::on_next_valid_id(int id) {
  ready_.nextOrderId = id;
  // The max keeps take_id from going backwards: if next_id_ is 12 and TWS sends 10, ids continue
  // from 12.
  next_id_ = std::max(next_id_, id);
  have_next_id_ = true;
  check_session_ready();
}

void ClientState::on_managed_accounts(std::string accounts) {
  ready_.accounts = std::move(accounts);
  have_accounts_ = true;
  check_session_ready();
}

void ClientState::on_error(const session::ErrorMessage& e) {
  const std::string code = std::to_string(e.code);
  // During the handshake, client id in use fails the session wait instead of becoming a notice.
  if (e.code == kClientIdInUse && session_) {
    session_->fail(e.text);
    return;
  }
  if (session::is_notice(e.code)) {
    notice("ℹ️ TWS notice " + code + ": " + e.text);
    return;
  }
  // Because ids are shared, at most one of these three lookups can match.
  if (e.id >= 0) {
    if (auto it = pending_.find(e.id); it != pending_.end()) {
      auto request = it->second;
      pending_.erase(it);
      request->on_tws_error(e.code, e.text);
      return;
    }
    if (auto it = orders_.find(e.id); it != orders_.end()) {
      if (e.code == kOrderRejected) set_status(*it->second, "Inactive");
      if (e.code == kOrderCancelled) set_status(*it->second, "Cancelled");
      notice("⚠️ TWS error " + code + " for order " + std::to_string(e.id) + ": " + e.text);
      return;
    }
    if (quotes_.count(e.id) != 0) {
      notice("⚠️ TWS error " + code + " for market data " + std::to_string(e.id) + ": " + e.text);
      return;
    }
  }
  // A general error during the handshake is kept so that unlink can say why the session was
  // refused.
  if (session_ && e.id < 0) session_error_ = e.text;
  notice("⚠️ TWS error " + code + ": " + e.text);
}

void ClientState::on_tick(const market_data::Tick& t) {
  if (auto it = quotes_.find(t.tickerId); it != quotes_.end()) market_data::apply_tick(*it->second, t.tickType, t.value);
}

std::vector<std::shared_ptr<broker::OrderHandle>> ClientState::open_orders() const {
  std::vector<std::shared_ptr<broker::OrderHandle>> out;
  for (const auto& [id, handle] : orders_)
    if (!handle->orderStatus || is_open_status(handle->orderStatus->status)) out.push_back(handle);
  return out;
}

void ClientState::track_order(std::shared_ptr<broker::OrderHandle> handle) {
  const int id = handle->order.orderId;
  orders_[id] = std::move(handle);
}

void ClientState::on_order_status(const orders::OrderStatusMessage& m) {
  auto it = orders_.find(m.orderId);
  if (it == orders_.end()) return;  // an order of another client that we do not list
  auto& handle = *it->second;
  // The status is replaced whole, and permId is kept unless TWS sends a nonzero one.
  handle.orderStatus = m.status;
  if (m.permId != 0) handle.order.permId = m.permId;
}

void ClientState::on_open_order(orders::OpenOrderMessage m) {
  auto it = orders_.find(m.order.orderId);
  if (it == orders_.end()) {
    auto handle = std::make_shared<broker::OrderHandle>();
    handle->contract = std::move(m.contract);
    handle->order = std::move(m.order);
    set_status(*handle, m.status);
    orders_[handle->order.orderId] = std::move(handle);
    return;
  }
  // TWS's copy of an order we placed: its fields as TWS holds them (tif filled
  // in, permId assigned); our contract keeps the primary exchange TWS omits here.
  auto& order = it->second->order;
  // TWS's copy overwrites the order, but the transmit flag is restored from ours and the existing
  // status is kept.
  const bool transmit = order.transmit;
  order = std::move(m.order);
  order.transmit = transmit;
  if (!it->second->orderStatus) set_status(*it->second, m.status);
}

void ClientState::on_open_order_end() {
  have_open_orders_ = true;
  check_initial_sync();
}

void ClientState::on_position(broker::PositionRow row) {
  // A position is identified by account plus conId. A zero quantity removes the row, a match
  // replaces it, and anything else is appended.
  auto same = [&](const broker::PositionRow& p) {
    return p.account == row.account && p.contract.conId == row.contract.conId;
  };
  auto it = std::find_if(positions_.begin(), positions_.end(), same);
  if (row.position == 0.0) {
    if (it != positions_.end()) positions_.erase(it);  // closed during the session
  } else if (it != positions_.end()) {
    *it = std::move(row);
  } else {
    positions_.push_back(std::move(row));
  }
}

void ClientState::on_position_end() {
  have_positions_ = true;
  check_initial_sync();
}

void ClientState::on_account_summary(account::AccountSummaryMessage m) {
  // Rows collect in the partial result until the end message finishes it.
  if (auto request = waiting<std::vector<broker::AccountSummaryRow>>(m.reqId)) request->partial().push_back(std::move(m.row));
}

void ClientState::on_account_summary_end(int reqId) {
  if (auto request = waiting<std::vector<broker::AccountSummaryRow>>(reqId)) request->finish();
  // Forgotten even when no request of the expected type was waiting.
  forget(reqId);
}

void ClientState::on_contract_data(contracts::ContractDataMessage m) {
  if (auto request = waiting<std::vector<broker::ContractDetails>>(m.reqId)) request->partial().push_back(std::move(m.details));
}

void ClientState::on_contract_data_end(int reqId) {
  if (auto request = waiting<std::vector<broker::ContractDetails>>(reqId)) request->finish();
  forget(reqId);
}

void ClientState::on_symbol_samples(contracts::SymbolSamplesMessage m) {
  if (auto request = waiting<std::vector<broker::SymbolMatch>>(m.reqId)) request->finish(std::move(m.matches));
  forget(m.reqId);
}

void ClientState::on_historical_data(historical::HistoricalDataMessage m) {
  auto request = waiting<std::vector<broker::HistoricalBar>>(m.reqId);
  // Forgotten before the dates are converted, so a failed conversion still frees the id. A throw
  // fails the whole request rather than returning partly rewritten bars.
  forget(m.reqId);
  if (!request) return;
  try {
    for (auto& bar : m.bars) bar.date = historical::bar_date_text(bar.date);
  } catch (const std::exception& e) {
    request->fail(e.what());
    return;
  }
  request->finish(std::move(m.bars));
}

void ClientState::on_fundamental_data(fundamentals::FundamentalDataMessage m) {
  if (auto request = waiting<std::string>(m.reqId)) request->finish(std::move(m.report));
  forget(m.reqId);
}

void ClientState::on_scanner_data(scanner::ScannerDataMessage m) {
  // The first answer is the scan; later ones for the same id are refreshes.
  if (auto request = waiting<std::vector<broker::ScanRow>>(m.reqId)) request->finish(std::move(m.rows));
  // Once the id is forgotten, refreshes find no waiting request and are dropped.
  forget(m.reqId);
}

}  // namespace tws
