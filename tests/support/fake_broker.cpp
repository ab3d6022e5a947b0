/*
 * Each operation first records its arguments in public vectors, then calls enter to log the
 * operation name and throw any failure scripted for it, then answers from the scripted fields.
 * Because recording comes first, a failed call still shows what was asked. The const queries
 * record nothing but still honour scripted failures.
 */
#include "fake_broker.hpp"

#include <stdexcept>

namespace testing_support {

// A later call for the same operation replaces the message, and the failure lasts until
// stop_failing removes it.
void FakeBroker::fail(const std::string& operation, std::string message) {
  failures_[operation] = std::move(message);
}

void FakeBroker::stop_failing(const std::string& operation) { failures_.erase(operation); }

void FakeBroker::check(const std::string& operation) const {
  if (auto found = failures_.find(operation); found != failures_.end()) throw std::runtime_error(found->second);
}

// The name is logged before the failure check, so a call that throws still appears in `calls`.
void FakeBroker::enter(const std::string& operation) {
  calls.push_back(operation);
  check(operation);
}

// `connected` changes only when no failure is scripted; a failed connect leaves the earlier state
// as it was.
broker::Awaitable<void> FakeBroker::connect(std::string host, int port, int clientId) {
  connects.push_back({host, port, clientId});
  enter("connect");
  connected = connect_links;
  co_return;
}

bool FakeBroker::isConnected() const { return connected; }

// Disconnect cannot be told to fail, and it is logged directly rather than through enter.
void FakeBroker::disconnect() {
  calls.push_back("disconnect");
  ++disconnects;
  connected = false;
}

// Without qualify_answer, each call completes the request with the next conId: 1000, then 1001,
// and so on. With qualify_answer set, the counter is left untouched.
broker::Awaitable<std::vector<broker::Contract>> FakeBroker::qualifyContract(broker::Contract contract) {
  qualified.push_back(contract);
  enter("qualifyContract");
  if (qualify_answer) co_return qualify_answer(contract);
  contract.conId = next_con_id_++;
  co_return std::vector<broker::Contract>{contract};
}

broker::Awaitable<std::vector<broker::SymbolMatch>> FakeBroker::findMatchingSymbols(std::string pattern) {
  symbol_searches.push_back(pattern);
  enter("findMatchingSymbols");
  co_return matches;
}

broker::Awaitable<std::vector<broker::AccountSummaryRow>> FakeBroker::requestAccountSummary() {
  ++summary_requests;
  enter("requestAccountSummary");
  co_return summary_rows;
}

std::vector<broker::PositionRow> FakeBroker::currentPositions() const {
  check("currentPositions");
  return positions;
}

std::vector<std::shared_ptr<broker::OrderHandle>> FakeBroker::currentOpenOrders() const {
  check("currentOpenOrders");
  return open_orders;
}

// The id is taken only after a failure check passes, so a failing placeOrder consumes no id. The
// returned handle, the `placed` record and open_orders all share the same handle object.
std::shared_ptr<broker::OrderHandle> FakeBroker::placeOrder(const broker::Contract& contract, broker::Order order) {
  enter("placeOrder");
  order.orderId = next_order_id++;
  auto handle = std::make_shared<broker::OrderHandle>(broker::OrderHandle{contract, order, status_on_place});
  placed.push_back({contract, order, std::chrono::steady_clock::now(), handle});
  if (placed_orders_stay_open) open_orders.push_back(handle);
  return handle;
}

// The order is recorded before the failure check, so even a cancel that throws appears in
// `cancelled`.
void FakeBroker::cancelOrder(const broker::Order& order) {
  cancelled.push_back(order);
  enter("cancelOrder");
}

// Each call makes a new quote. For a symbol with no script it is a default quote whose only
// content is the requested contract; otherwise it copies the scripted quote, with the contract
// overwritten by the request.
std::shared_ptr<broker::LiveQuote> FakeBroker::reqMktData(const broker::Contract& contract) {
  enter("reqMktData");
  auto quote = std::make_shared<broker::LiveQuote>();
  if (auto found = quotes.find(contract.symbol); found != quotes.end()) *quote = found->second;
  quote->contract = contract;
  live_quotes.push_back(quote);
  return quote;
}

void FakeBroker::cancelMktData(const broker::Contract& contract) {
  market_data_cancels.push_back(contract);
  enter("cancelMktData");
}

broker::Awaitable<std::vector<broker::HistoricalBar>> FakeBroker::requestHistoricalBars(
    const broker::Contract& contract, broker::BarRequest request) {
  bar_requests.emplace_back(contract, request);
  enter("requestHistoricalBars");
  co_return bars;
}

broker::Awaitable<std::string> FakeBroker::requestFundamentalReport(const broker::Contract& contract,
                                                                   std::string reportType) {
  fundamental_requests.emplace_back(contract, reportType);
  enter("requestFundamentalReport");
  co_return fundamental_report;
}

broker::Awaitable<std::vector<broker::ScanRow>> FakeBroker::requestScannerData(
    broker::ScannerSubscription subscription, std::vector<broker::TagValue> filters) {
  // Subscription and filters are stored as passed, so tests can inspect the tag/value pairs the
  // handler built.
  scanner_requests.emplace_back(subscription, filters);
  enter("requestScannerData");
  co_return scan_rows;
}

broker::Awaitable<std::vector<broker::ContractDetails>> FakeBroker::requestContractDetails(
    const broker::Contract& contract) {
  contract_details_requests.push_back(contract);
  enter("requestContractDetails");
  co_return contract_details;
}

}  // namespace testing_support
