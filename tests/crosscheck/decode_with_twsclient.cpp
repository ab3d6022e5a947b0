// Our own TWS client against tws-sim: makes the requests of the decode plan
// through tws::TwsClient and prints what its records hold, in the members of
// decode_plan.md, for decode_compare.py --client.
//
// usage: decode_with_twsclient PORT CLIENT_ID PLAN.json
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "twsclient/client/tws_client.hpp"

namespace asio = boost::asio;
namespace json = boost::json;
using namespace std::chrono_literals;

namespace {

// A missing key gives an empty text; a non-string value makes as_string throw.
std::string text(const json::object& o, const char* key) {
  return o.contains(key) ? std::string(o.at(key).as_string()) : std::string();
}

// Turns one plan query into a client contract; strike is set only when the plan gives one.
broker::Contract contract_of(const json::object& o) {
  broker::Contract c;
  c.symbol = text(o, "symbol");
  c.secType = text(o, "secType");
  c.exchange = text(o, "exchange");
  c.currency = text(o, "currency");
  c.lastTradeDateOrContractMonth = text(o, "lastTradeDateOrContractMonth");
  if (o.contains("strike")) c.strike = o.at("strike").to_number<double>();
  c.right = text(o, "right");
  return c;
}

// Symbols elsewhere in the plan are taken as US stocks routed through SMART.
broker::Contract stock(const std::string& symbol) {
  broker::Contract c;
  c.symbol = symbol, c.secType = "STK", c.exchange = "SMART", c.currency = "USD";
  return c;
}

// Suspends only this coroutine on a timer, leaving the io_context free to handle the client's
// incoming messages meanwhile.
asio::awaitable<void> pause(std::chrono::milliseconds length) {
  asio::steady_timer timer(co_await asio::this_coro::executor, length);
  co_await timer.async_wait(asio::use_awaitable);
}

// Makes the plan's requests one after another over a single connection, in the same section order
// and member names as the seed-based decoder, so both outputs can be compared field by field.
asio::awaitable<json::object> decode(tws::TwsClient& ib, int port, int clientId, const json::object& plan) {
  // Connects to the simulator on the local machine; any failure here or in a later request throws
  // out of the coroutine to the handler in main.
  co_await ib.connect("127.0.0.1", port, clientId);
  json::object out;

  json::array details;
  for (const auto& q : plan.at("contractDetails").as_array()) {
    json::array rows;
    // Each plan query gives one array of rows, so an unknown contract shows as an empty array
    // rather than the error object the seed-based decoder writes.
    for (const auto& d : co_await ib.requestContractDetails(contract_of(q.as_object()))) {
      const auto& c = d.contract;
      rows.push_back(json::object{{"conId", c.conId}, {"symbol", c.symbol}, {"secType", c.secType},
                                  {"lastTradeDateOrContractMonth", c.lastTradeDateOrContractMonth},
                                  {"strike", c.strike}, {"right", c.right}, {"exchange", c.exchange},
                                  {"primaryExchange", c.primaryExchange}, {"currency", c.currency},
                                  {"localSymbol", c.localSymbol}, {"longName", d.longName},
                                  {"timeZoneId", d.timeZoneId}});
    }
    details.push_back(rows);
  }
  out["contractDetails"] = details;

  json::array matching;
  for (const auto& p : plan.at("matchingSymbols").as_array()) {
    json::array rows;
    // One array of matches per search pattern, in the order the client returns them.
    for (const auto& m : co_await ib.findMatchingSymbols(std::string(p.as_string())))
      rows.push_back(json::object{{"conId", m.contract.conId}, {"symbol", m.contract.symbol},
                                  {"secType", m.contract.secType}, {"primaryExchange", m.contract.primaryExchange},
                                  {"currency", m.contract.currency}});
    matching.push_back(rows);
  }
  out["matchingSymbols"] = matching;

  json::array summary;
  // The summary is requested without tags from the plan, so the filtering by requested tags
  // happens on the simulator's side only as far as the client's request asks for it.
  for (const auto& r : co_await ib.requestAccountSummary())
    summary.push_back(json::object{{"account", r.account}, {"tag", r.tag}, {"value", r.value}, {"currency", r.currency}});
  out["accountSummary"] = summary;

  json::array positions;
  // Read without awaiting, so the list holds whatever positions the client has recorded by this
  // point.
  for (const auto& p : ib.currentPositions())
    positions.push_back(json::object{{"account", p.account}, {"symbol", p.contract.symbol},
                                     {"secType", p.contract.secType}, {"exchange", p.contract.exchange},
                                     {"currency", p.contract.currency}, {"position", p.position},
                                     {"avgCost", p.avgCost}});
  out["positions"] = positions;

  json::array orders;
  for (const auto& entry : plan.at("orders").as_array()) {
    const auto& o = entry.as_object();
    broker::Order order;
    order.action = text(o, "action");
    order.totalQuantity = o.at("quantity").to_number<double>();
    order.orderType = text(o, "orderType");
    if (o.contains("lmtPrice")) order.lmtPrice = o.at("lmtPrice").to_number<double>();
    if (o.contains("auxPrice")) order.auxPrice = o.at("auxPrice").to_number<double>();
    // The returned handle is updated as status messages arrive, which the loop below polls.
    auto handle = ib.placeOrder(stock(text(o, "symbol")), order);
    const std::string wanted = text(o, "expectStatus");
    // Waits at most 100 rounds of 20 ms, about 2 s, for the status the plan expects; if it never
    // comes, the last status seen is recorded.
    for (int i = 0; i < 100 && !(handle->orderStatus && handle->orderStatus->status == wanted); ++i)
      co_await pause(20ms);
    // An order that got no status at all prints a default-constructed status.
    const auto status = handle->orderStatus.value_or(broker::OrderStatus{});
    orders.push_back(json::object{{"orderId", handle->order.orderId}, {"status", status.status},
                                  {"filled", status.filled}, {"remaining", status.remaining},
                                  {"avgFillPrice", status.avgFillPrice}});
  }
  out["orders"] = orders;

  json::array open;
  // Taken after the plan's orders, so orders still open are included; an order with no status yet
  // prints an empty status.
  for (const auto& h : ib.currentOpenOrders())
    open.push_back(json::object{{"orderId", h->order.orderId}, {"symbol", h->contract.symbol},
                                {"action", h->order.action}, {"totalQuantity", h->order.totalQuantity},
                                {"orderType", h->order.orderType}, {"lmtPrice", h->order.lmtPrice},
                                {"auxPrice", h->order.auxPrice}, {"tif", h->order.tif},
                                {"parentId", h->order.parentId},
                                {"status", h->orderStatus ? h->orderStatus->status : std::string("")}});
  out["openOrders"] = open;

  json::object quotes;
  for (const auto& s : plan.at("quotes").as_array()) {
    const auto contract = stock(std::string(s.as_string()));
    // Subscribes, gives the ticks 500 ms to arrive, then cancels; the fields are read from the
    // quote object after the cancel.
    auto quote = ib.reqMktData(contract);
    co_await pause(500ms);
    ib.cancelMktData(contract);
    quotes[s.as_string()] = json::object{{"bid", quote->bid}, {"ask", quote->ask}, {"last", quote->last},
                                         {"close", quote->close}, {"volume", quote->volume}};
  }
  out["quotes"] = quotes;

  json::array historical;
  for (const auto& entry : plan.at("historical").as_array()) {
    const auto& h = entry.as_object();
    broker::BarRequest r;
    r.endDateTime = text(h, "endDateTime");
    r.durationStr = text(h, "duration");
    r.barSizeSetting = text(h, "barSize");
    // The same fixed bar kind the seed-based decoder asks the simulator for.
    r.whatToShow = "ADJUSTED_LAST";
    json::array bars;
    // Each request gives one array of bars, in the plan's order.
    for (const auto& b : co_await ib.requestHistoricalBars(stock(text(h, "symbol")), r))
      bars.push_back(json::object{{"date", b.date}, {"open", b.open}, {"high", b.high}, {"low", b.low},
                                  {"close", b.close}, {"volume", b.volume}});
    historical.push_back(bars);
  }
  out["historical"] = historical;

  json::object fundamentals;
  for (const auto& s : plan.at("fundamentals").as_array())
    fundamentals[s.as_string()] = co_await ib.requestFundamentalReport(stock(std::string(s.as_string())),
                                                                        "ReportSnapshot");
  out["fundamentals"] = fundamentals;

  json::array scans;
  for (const auto& entry : plan.at("scanner").as_array()) {
    const auto& s = entry.as_object();
    broker::ScannerSubscription subscription;
    // Instrument and location are fixed, matching the seed-based decoder; only the scan code and
    // filters come from the plan.
    subscription.instrument = "STK";
    subscription.locationCode = "STK.US.MAJOR";
    subscription.scanCode = text(s, "scanCode");
    std::vector<broker::TagValue> filters;
    for (const auto& f : s.at("filters").as_array())
      filters.push_back({text(f.as_object(), "tag"), text(f.as_object(), "value")});
    json::array rows;
    for (const auto& row : co_await ib.requestScannerData(subscription, filters)) {
      json::object r{{"rank", row.rank}};
      // Rows without contract details keep only their rank.
      if (row.contractDetails) {
        const auto& c = row.contractDetails->contract;
        r["conId"] = c.conId, r["symbol"] = c.symbol, r["secType"] = c.secType, r["exchange"] = c.exchange;
      }
      rows.push_back(r);
    }
    scans.push_back(rows);
  }
  out["scanner"] = scans;
  // Disconnects before returning the result, so the simulator sees the session end.
  ib.disconnect();
  co_return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Three arguments are needed: port, client id and plan file.
  if (argc != 4) {
    std::cerr << "usage: decode_with_twsclient PORT CLIENT_ID PLAN.json\n";
    return 2;
  }
  std::ifstream planFile(argv[3]);
  std::stringstream planText;
  planText << planFile.rdbuf();
  const json::object plan = json::parse(planText.str()).as_object();
  // A concurrency hint of 1, since main's single thread runs every handler.
  asio::io_context io(1);
  tws::TwsClient ib(io.get_executor());
  // Stays 1 unless the coroutine finishes without an exception.
  int status = 1;
  // The completion handler gets either the exception that ended decode or its finished result.
  asio::co_spawn(io, decode(ib, std::stoi(argv[1]), std::stoi(argv[2]), plan),
                 [&](std::exception_ptr failure, json::object out) {
                   if (failure) {
                     try {
                       // Rethrown only to reach the message of a std::exception.
                       std::rethrow_exception(failure);
                     } catch (const std::exception& e) {
                       std::cerr << "decode_with_twsclient: " << e.what() << "\n";
                     }
                   } else {
                     std::cout << json::serialize(out) << "\n";
                     status = 0;
                   }
                   // Stops the context so io.run returns even if other work is still queued on it.
                   io.stop();
                 });
  io.run();
  // Exit status 0 only when the JSON was printed.
  return status;
}
