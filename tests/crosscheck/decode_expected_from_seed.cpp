// What tws-sim sends for the decode plan, taken straight from its engine with the
// same seed instead of from the wire. Printed in the schema of
// decode_with_stoqey.js, so that a comparison shows whether the independent
// client read every field where the simulator put it.
//
// usage: decode_expected_from_seed PLAN.json SEED
#include <boost/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tws-sim/market/fundamentals.hpp"
#include "tws-sim/market/scanner.hpp"
#include "tws-sim/server/venue.hpp"

namespace json = boost::json;
using namespace sim;

namespace {

// Open orders without a price carry kUnset, and this writes 0 in its place.
double price_or_zero(double v) { return v == kUnset ? 0.0 : v; }

// A missing key gives an empty text; a present key whose value is not a string makes as_string
// throw.
std::string text(const json::object& o, const char* key) {
  return o.contains(key) ? std::string(o.at(key).as_string()) : std::string();
}

// Builds the simulator's contract query from one plan entry; strike is set only when the entry has
// one, otherwise it keeps ContractQuery's default.
ContractQuery query_of(const json::object& o) {
  ContractQuery q;
  q.symbol = text(o, "symbol");
  q.secType = text(o, "secType");
  q.exchange = text(o, "exchange");
  q.currency = text(o, "currency");
  q.lastTradeDateOrContractMonth = text(o, "lastTradeDateOrContractMonth");
  if (o.contains("strike")) q.strike = o.at("strike").to_number<double>();
  q.right = text(o, "right");
  return q;
}

// Plan sections other than contract details name only a symbol, taken here as a US stock routed
// through SMART.
ContractQuery stock(const std::string& symbol) {
  ContractQuery q;
  q.symbol = symbol, q.secType = "STK", q.exchange = "SMART", q.currency = "USD";
  return q;
}

// Gives the instrument only when the query matches exactly one; none or several give nullptr.
const Instrument* one(const Universe& u, const ContractQuery& q) {
  const auto found = u.complete(q);
  return found.size() == 1 ? found.front() : nullptr;
}

}  // namespace

// Every section below reads the simulator's objects directly, in the order and member names the
// client-side decoder prints, so the two outputs line up for comparison.
int main(int argc, char** argv) {
  // Three arguments are needed: the plan file, the seed and the start.
  if (argc != 4) {
    std::cerr << "usage: decode_expected_from_seed PLAN.json SEED START\n";
    return 2;
  }
  std::ifstream planFile(argv[1]);
  std::stringstream planText;
  planText << planFile.rdbuf();
  // The plan must be a JSON object, and each section read below with at() must be present or the
  // lookup throws.
  const json::object plan = json::parse(planText.str()).as_object();
  // The simulator's own options, so the market starts where the simulator's did.
  const Options options = parse_options({"--seed", argv[2], "--start", argv[3]});
  // All later reads come from this one venue, so orders placed below change the state that the
  // open-orders section reads.
  Venue venue(options);
  const Universe& universe = venue.universe();
  json::object out;

  json::array details;
  for (const auto& c : plan.at("contractDetails").as_array()) {
    const auto found = universe.complete(query_of(c.as_object()));
    // A query matching nothing puts an error object where that query's rows would be.
    if (found.empty()) {
      details.push_back(json::object{{"error", 200}});
      continue;
    }
    json::array rows;
    for (const auto* i : found)
      rows.push_back(json::object{{"conId", i->conId}, {"symbol", i->symbol}, {"secType", i->secType},
                                  {"lastTradeDateOrContractMonth", i->lastTradeDateOrContractMonth},
                                  {"strike", i->strike}, {"right", i->right}, {"exchange", i->exchange},
                                  {"primaryExchange", i->primaryExchange}, {"currency", i->currency},
                                  {"localSymbol", i->localSymbol}, {"longName", i->longName},
                                  {"timeZoneId", "US/Eastern"}});
    // Each query gives one array of rows, so the positions in details line up with the plan's
    // query list.
    details.push_back(rows);
  }
  out["contractDetails"] = details;

  json::array matching;
  for (const auto& p : plan.at("matchingSymbols").as_array()) {
    json::array rows;
    // Each search pattern gives one array of rows, in the order matching_symbols returns them.
    for (const auto* i : universe.matching_symbols(std::string(p.as_string())))
      rows.push_back(json::object{{"conId", i->conId}, {"symbol", i->symbol}, {"secType", i->secType},
                                  {"primaryExchange", i->primaryExchange}, {"currency", i->currency}});
    matching.push_back(rows);
  }
  out["matchingSymbols"] = matching;

  const std::string tags(plan.at("accountSummaryTags").as_string());
  json::array summary;
  // The ledger's whole summary, valued at the venue's market, is filtered down to the tags the
  // plan asks for.
  for (const auto& v : venue.ledger().summary(venue.market()))
    if (summary_tag_requested(tags, v.tag))
      summary.push_back(json::object{
          {"account", venue.ledger().account()}, {"tag", v.tag}, {"value", v.value}, {"currency", v.currency}});
  out["accountSummary"] = summary;

  json::array positions;
  for (const auto& p : venue.ledger().positions()) {
    const auto& i = *p.instrument;
    positions.push_back(json::object{{"account", venue.ledger().account()}, {"symbol", i.symbol},
                                     {"secType", i.secType},
                                     {"exchange", i.primaryExchange.empty() ? i.exchange : i.primaryExchange},
                                     {"currency", i.currency}, {"position", p.quantity}, {"avgCost", p.avgCost}});
  }
  out["positions"] = positions;

  json::array orders;
  // Order ids continue from the venue's next free id and rise by one per plan order, mirroring ids
  // a fresh client would use from that point.
  int orderId = venue.orders().next_order_id();
  for (const auto& entry : plan.at("orders").as_array()) {
    const auto& o = entry.as_object();
    OrderTicket t;
    t.orderId = orderId++;
    t.clientId = 1;
    // The order's instrument is the single US-stock match for the plan's symbol.
    t.instrument = one(universe, stock(text(o, "symbol")));
    t.action = text(o, "action");
    t.totalQuantity = o.at("quantity").to_number<double>();
    t.orderType = text(o, "orderType");
    if (o.contains("lmtPrice")) t.lmtPrice = o.at("lmtPrice").to_number<double>();
    if (o.contains("auxPrice")) t.auxPrice = o.at("auxPrice").to_number<double>();
    venue.orders().place(t);
    // The state is read right after placement, so a marketable order already shows its fills.
    const auto& s = venue.orders().find(t.orderId)->state;
    orders.push_back(json::object{{"orderId", t.orderId}, {"status", s.status}, {"filled", s.filled},
                                  {"remaining", s.remaining}, {"avgFillPrice", s.avgFillPrice}});
  }
  out["orders"] = orders;

  json::array open;
  // Runs after the plan's orders are placed, so orders that remain open are listed among the
  // venue's open orders.
  for (const SimOrder* o : venue.orders().open_orders()) {
    const auto& t = o->ticket;
    open.push_back(json::object{{"orderId", t.orderId}, {"symbol", t.instrument->symbol}, {"action", t.action},
                                {"totalQuantity", t.totalQuantity}, {"orderType", t.orderType},
                                {"lmtPrice", price_or_zero(t.lmtPrice)}, {"auxPrice", price_or_zero(t.auxPrice)},
                                {"tif", "DAY"}, {"parentId", t.parentId}, {"status", o->state.status}});
  }
  out["openOrders"] = open;

  json::object quotes;
  for (const auto& s : plan.at("quotes").as_array()) {
    // Quotes are keyed by the instrument's conId, found from the plan's symbol.
    const auto& q = venue.market().quote(one(universe, stock(std::string(s.as_string())))->conId);
    quotes[s.as_string()] =
        json::object{{"bid", q.bid}, {"ask", q.ask}, {"last", q.last}, {"volume", q.volume}, {"close", q.close}};
  }
  out["quotes"] = quotes;

  json::array historical;
  // now is read once, so every history request below ends at the same market time.
  const auto now = venue.market().now();
  for (const auto& entry : plan.at("historical").as_array()) {
    const auto& h = entry.as_object();
    BarRequest r;
    r.endDateTime = text(h, "endDateTime");
    r.durationStr = text(h, "duration");
    r.barSizeSetting = text(h, "barSize");
    // The bar kind is fixed, matching what the client-side decoder requests.
    r.whatToShow = "ADJUSTED_LAST";
    json::array bars;
    // Each request gives one array of bars, in the plan's order.
    for (const auto& b : venue.history().bars(*one(universe, stock(text(h, "symbol"))), r, now).bars)
      bars.push_back(json::object{{"date", b.date}, {"open", b.open}, {"high", b.high}, {"low", b.low},
                                  {"close", b.close}, {"volume", b.volume}});
    historical.push_back(bars);
  }
  out["historical"] = historical;

  json::object fundamentals;
  for (const auto& s : plan.at("fundamentals").as_array()) {
    const Instrument* i = one(universe, stock(std::string(s.as_string())));
    // A symbol without exactly one match gets an error object; otherwise the snapshot report built
    // from the seed is wrapped in a one-element array.
    if (i == nullptr)
      fundamentals[s.as_string()] = json::object{{"error", 430}};
    else
      fundamentals[s.as_string()] = json::array{json::string(snapshot_report(*i, options.seed))};
  }
  out["fundamentals"] = fundamentals;

  json::array scans;
  for (const auto& entry : plan.at("scanner").as_array()) {
    const auto& s = entry.as_object();
    ScanRequest r;
    // Instrument and location are fixed; only the scan code and filters come from the plan.
    r.instrument = "STK";
    r.locationCode = "STK.US.MAJOR";
    r.scanCode = text(s, "scanCode");
    for (const auto& f : s.at("filters").as_array())
      r.filters.emplace_back(text(f.as_object(), "tag"), text(f.as_object(), "value"));
    json::array rows;
    // Ranks count from 0 in the order run_scan returns instruments.
    int rank = 0;
    for (const auto* i : run_scan(universe, venue.market(), r))
      rows.push_back(json::object{{"rank", rank++}, {"conId", i->conId}, {"symbol", i->symbol},
                                  {"secType", i->secType}, {"exchange", i->exchange}});
    scans.push_back(rows);
  }
  out["scanner"] = scans;

  // The whole result is printed as one line of JSON on standard output.
  std::cout << json::serialize(out) << "\n";
  return 0;
}
