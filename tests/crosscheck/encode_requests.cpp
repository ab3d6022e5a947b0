// Prints, as one JSON document, the frames our client's encoders make for every
// request of the cross-check plan, in order: [["<name>", "<frame in hex>"], ...],
// the start-API frame first as "start api".
//
// usage: crosscheck_encode PLAN.json
#include <boost/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "twsclient/client/account/account_codec.hpp"
#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/client/fundamentals/fundamentals_codec.hpp"
#include "twsclient/client/historical/historical_codec.hpp"
#include "twsclient/client/market_data/market_data_codec.hpp"
#include "twsclient/client/orders/order_codec.hpp"
#include "twsclient/client/scanner/scanner_codec.hpp"
#include "twsclient/client/session_codec.hpp"

namespace json = boost::json;
using namespace tws;

namespace {

// Returns the string stored under key, or an empty string when the key is absent; a present value
// that is not a JSON string makes as_string throw, so a plan with a numeric or null text field
// aborts the run.
std::string text(const json::object& o, const char* key) {
  const auto* v = o.if_contains(key);
  return v ? std::string(v->as_string()) : std::string();
}
// Converts any JSON number kind (signed, unsigned or floating) to double through to_number, and
// gives fallback only when the key is absent; a present null or string throws instead of falling
// back.
double number(const json::object& o, const char* key, double fallback) {
  const auto* v = o.if_contains(key);
  return v ? v->to_number<double>() : fallback;
}

// Absent text fields stay empty and absent conId or strike become 0. conId passes through double
// before the cast, so a plan value of 265598 is read as 265598.0 and stored as 265598.
broker::Contract contract_of(const json::object& o) {
  broker::Contract c;
  c.conId = static_cast<long long>(number(o, "conId", 0));
  c.symbol = text(o, "symbol");
  c.secType = text(o, "secType");
  c.lastTradeDateOrContractMonth = text(o, "lastTradeDateOrContractMonth");
  c.strike = number(o, "strike", 0);
  c.right = text(o, "right");
  c.multiplier = text(o, "multiplier");
  c.exchange = text(o, "exchange");
  c.primaryExchange = text(o, "primaryExchange");
  c.currency = text(o, "currency");
  return c;
}

// Quantity and the three price fields fall back to broker::UNSET_DOUBLE rather than 0, while
// ocaType and parentId fall back to 0. transmit is assigned only when the plan has it, so
// otherwise it keeps the default that broker::Order gives it.
broker::Order order_of(const json::object& o) {
  broker::Order order;
  order.action = text(o, "action");
  order.totalQuantity = number(o, "totalQuantity", broker::UNSET_DOUBLE);
  order.orderType = text(o, "orderType");
  order.lmtPrice = number(o, "lmtPrice", broker::UNSET_DOUBLE);
  order.auxPrice = number(o, "auxPrice", broker::UNSET_DOUBLE);
  order.trailingPercent = number(o, "trailingPercent", broker::UNSET_DOUBLE);
  order.ocaGroup = text(o, "ocaGroup");
  order.ocaType = static_cast<int>(number(o, "ocaType", 0));
  order.parentId = static_cast<int>(number(o, "parentId", 0));
  if (const auto* t = o.if_contains("transmit")) order.transmit = t->as_bool();
  return order;
}

// Each kind maps to exactly one codec call, and id falls back to 0. Kinds that need a nested
// object read it with at, which throws when the member is missing. An unknown kind throws; main
// does not catch it, so the run ends before any frame is printed.
wire::Encoder encode(const json::object& r) {
  const std::string kind = text(r, "kind");
  const int id = static_cast<int>(number(r, "id", 0));
  if (kind == "reqPositions") return account::encode_positions_request();
  if (kind == "reqOpenOrders") return orders::encode_open_orders_request();
  if (kind == "reqMarketDataType") return market_data::encode_market_data_type(static_cast<int>(number(r, "type", 0)));
  if (kind == "reqContractDetails") return contracts::encode_contract_details_request(id, contract_of(r.at("contract").as_object()));
  if (kind == "reqMatchingSymbols") return contracts::encode_matching_symbols_request(id, text(r, "pattern"));
  if (kind == "reqAccountSummary") {
    // Only the exact token "ALL_TAGS" is swapped for account::kAllSummaryTags; any other value, an
    // empty one included, is sent as written.
    const std::string tags = text(r, "tags") == "ALL_TAGS" ? account::kAllSummaryTags : text(r, "tags");
    return account::encode_account_summary_request(id, text(r, "group"), tags);
  }
  if (kind == "cancelAccountSummary") return account::encode_cancel_account_summary(id);
  if (kind == "placeOrder")
    return orders::encode_place_order(id, contract_of(r.at("contract").as_object()), order_of(r.at("order").as_object()));
  if (kind == "cancelOrder") return orders::encode_cancel_order(id);
  if (kind == "reqMktData") return market_data::encode_market_data_request(id, contract_of(r.at("contract").as_object()));
  if (kind == "cancelMktData") return market_data::encode_cancel_market_data(id);
  if (kind == "reqHistoricalData") {
    const auto& b = r.at("bars").as_object();
    broker::BarRequest bars;
    bars.endDateTime = text(b, "endDateTime");
    bars.durationStr = text(b, "durationStr");
    bars.barSizeSetting = text(b, "barSizeSetting");
    bars.whatToShow = text(b, "whatToShow");
    // useRTH is required and must be a boolean, since at and as_bool both throw otherwise.
    // formatDate falls back to 1, unlike the other numeric fields here, which fall back to 0.
    bars.useRTH = b.at("useRTH").as_bool();
    bars.formatDate = static_cast<int>(number(b, "formatDate", 1));
    return historical::encode_historical_request(id, contract_of(r.at("contract").as_object()), bars);
  }
  if (kind == "cancelHistoricalData") return historical::encode_cancel_historical(id);
  if (kind == "reqFundamentalData")
    return fundamentals::encode_fundamental_request(id, contract_of(r.at("contract").as_object()), text(r, "reportType"));
  if (kind == "cancelFundamentalData") return fundamentals::encode_cancel_fundamental(id);
  if (kind == "reqScannerSubscription") {
    const auto& s = r.at("subscription").as_object();
    broker::ScannerSubscription sub;
    sub.instrument = text(s, "instrument");
    sub.locationCode = text(s, "locationCode");
    sub.scanCode = text(s, "scanCode");
    // The "filters" member is required and must be an array; filters keep the plan's order, and a
    // filter lacking tag or value gets an empty string.
    std::vector<broker::TagValue> filters;
    for (const auto& f : r.at("filters").as_array())
      filters.push_back({text(f.as_object(), "tag"), text(f.as_object(), "value")});
    return scanner::encode_scanner_subscription(id, sub, filters);
  }
  if (kind == "cancelScannerSubscription") return scanner::encode_cancel_scanner_subscription(id);
  throw std::runtime_error("unknown request kind in the plan: " + kind);
}

// Writes two lowercase digits per byte, high nibble first, so the output is twice the input
// length. Reading through unsigned char keeps the shift in 0..15; for example byte 0x3A gives 3 >>
// and 10 & 15, hence "3a".
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

// A wrong argument count exits with 2. A file that cannot be opened yields empty content, and
// json::parse then throws; a plan that is not an object throws at as_object.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: crosscheck_encode PLAN.json\n";
    return 2;
  }
  std::ifstream file(argv[1]);
  std::stringstream content;
  content << file.rdbuf();
  const auto plan = json::parse(content.str()).as_object();
  json::array frames;
  frames.push_back(json::array{
      "start api", hex(session::encode_start_api(static_cast<int>(plan.at("clientId").to_number<double>())).frame())});
  // Each request gives one [name, hex] pair in plan order; a request without a name gets an empty
  // string.
  for (const auto& r : plan.at("requests").as_array()) {
    const auto& request = r.as_object();
    frames.push_back(json::array{json::string(text(request, "name")), json::string(hex(encode(request).frame()))});
  }
  // The whole array is serialized at once, so output appears only after every request has encoded.
  std::cout << json::serialize(frames) << "\n";
  return 0;
}
