/*
 * Asks the broker client for its account summary rows and turns each into an object of tag, value,
 * currency and account. get_account_summary returns every row; get_pnl keeps only rows whose tag
 * contains "PnL".
 */
#include "agent/broker/account_actions.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "agent/runtime/console.hpp"

namespace broker {

namespace json = boost::json;

namespace {

json::object account_row(const AccountSummaryRow& row) {
  return {{"tag", row.tag}, {"value", row.value}, {"currency", row.currency}, {"account", row.account}};
}

}  // namespace

Awaitable<runtime::Reply> get_account_summary(BrokerClient& ib, const json::value&) {
  runtime::say("⚙️ Running account summary");
  json::array rows;
  for (const AccountSummaryRow& row : co_await ib.requestAccountSummary()) rows.push_back(account_row(row));
  co_return json::object{{"type", "account"}, {"data", std::move(rows)}};
}

Awaitable<runtime::Reply> get_pnl(BrokerClient& ib, const json::value&) {
  runtime::say("⚙️ Getting PnL...");
  // Unlike get_account_summary, this checks the link first and answers with the not-connected
  // reply instead of making the request.
  if (!ib.isConnected()) co_return runtime::not_connected_reply();
  json::array rows;
  for (const AccountSummaryRow& row : co_await ib.requestAccountSummary()) {
    // Case matters: "PnL" exactly, anywhere in the tag.
    if (row.tag.find("PnL") != std::string::npos) rows.push_back(account_row(row));
  }
  // When no tag matches, "data" holds an object with a message rather than an empty list, so the
  // shape of "data" depends on the case.
  if (rows.empty()) co_return json::object{{"type", "pnl"}, {"data", json::object{{"message", "No PnL data available"}}}};
  co_return json::object{{"type", "pnl"}, {"data", std::move(rows)}};
}

}  // namespace broker
