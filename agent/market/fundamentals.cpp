/*
 * Fetches the broker's "ReportSnapshot" fundamentals report for a symbol, always treated as a
 * US-dollar stock routed through SMART. The report text is wrapped in a reply that also echoes the
 * payload's symbol member.
 */
#include "agent/market/fundamentals.hpp"

#include <boost/json/object.hpp>

#include <string>

#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

namespace json = boost::json;

namespace {

// Always the US-dollar stock through smart routing: TWS keeps its fundamentals
// per company, so no contract resolution is needed.
broker::Contract us_stock(const json::value& symbol) {
  broker::Contract stock;
  stock.symbol = runtime::text_field(symbol, "symbol");
  stock.secType = "STK";
  stock.exchange = "SMART";
  stock.currency = "USD";
  return stock;
}

}  // namespace

broker::Awaitable<runtime::Reply> get_fundamentals(broker::BrokerClient& ib, const json::value& payload) {
  // The console line is written before the connection check, so it appears even when the request
  // is then refused.
  runtime::say("⚙️ Getting fundamentals for " + runtime::render(runtime::member_or(payload, "symbol", nullptr)));
  if (!ib.isConnected()) co_return runtime::not_connected_reply();

  const broker::Contract stock = us_stock(runtime::member(payload, "symbol"));
  std::string report = co_await ib.requestFundamentalReport(stock, "ReportSnapshot");

  json::value data;
  // An empty report is treated as no data and answered with an error object inside "data". Any
  // other report goes as one plain JSON string, not parsed.
  if (report.empty())
    data = json::object{{"error", "No fundamentals data"}};
  else
    data = json::string(std::move(report));
  co_return json::object{{"type", "fundamentals"}, {"symbol", runtime::member(payload, "symbol")}, {"data", std::move(data)}};
}

}  // namespace market
