#include "agent/market/scanner.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "agent/market/scan_subscription.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/numbers.hpp"
#include "agent/runtime/pause.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

namespace json = boost::json;

namespace {

enum class LetterCase { lower, upper };

// The scan words are ASCII; other characters pass through and simply match no key.
std::string converted(const json::value& payload, std::string_view name, std::string_view fallback,
                      LetterCase to) {
  const json::value word = runtime::member_or(payload, name, json::string(fallback));
  const auto* text = word.if_string();
  if (!text) throw runtime::PayloadError(name, "a text", word);
  std::string out(*text);
  for (char& c : out) {
    if (to == LetterCase::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (to == LetterCase::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f'); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The primary listing when TWS names one, else the exchange the row was routed to.
std::string chosen_exchange(const broker::Contract& contract) {
  const std::string_view primary = trimmed(contract.primaryExchange);
  return std::string(primary.empty() ? std::string_view(contract.exchange) : primary);
}

// Scan rows often come without a long name; the contract details usually have it.
broker::Awaitable<std::string> long_name(broker::BrokerClient& ib, const broker::ContractDetails& row) {
  if (!row.longName.empty()) co_return row.longName;
  try {
    const auto details = co_await ib.requestContractDetails(row.contract);
    co_return details.empty() ? row.longName : details.front().longName;
  } catch (const std::exception&) {
    // A name is a nicety; the row is still worth reporting under its symbol.
    co_return row.contract.symbol;
  }
}

}  // namespace

std::size_t rows_taken(const boost::json::value& count, std::size_t available) {
  if (count.is_null()) return available;
  if (const auto* wide = count.if_uint64()) return static_cast<std::size_t>(std::min<std::uint64_t>(*wide, available));
  if (const auto* n = count.if_int64()) {
    if (*n >= 0) return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(*n), available));
    // -n counts back from the end; dropping more rows than there are leaves none.
    const std::uint64_t dropped = static_cast<std::uint64_t>(-(*n + 1)) + 1;
    return dropped >= available ? 0 : available - static_cast<std::size_t>(dropped);
  }
  throw runtime::PayloadError("num_results", "an integer or null", count);
}

boost::json::value change_percent(double last, double close) {
  // A NaN close fails the comparison; a NaN last passes it and ends up null below.
  if (!(close > 0.0) || last == 0.0) return nullptr;
  return runtime::safe_value(runtime::round2((last - close) / close * 100.0));
}

broker::Awaitable<runtime::Reply> run_scanner(broker::BrokerClient& ib, const json::value& payload) {
  if (!ib.isConnected()) co_return runtime::not_connected_reply();

  const std::string scan_type = converted(payload, "scan_type", "gainers", LetterCase::lower);
  const std::string market = converted(payload, "market", "US", LetterCase::upper);
  const json::value num_results = runtime::member_or(payload, "num_results", 5);

  broker::ScannerSubscription subscription;
  subscription.scanCode = scan_code_for(scan_type);
  subscription.locationCode = location_for(market);
  subscription.instrument = instrument_for(subscription.locationCode);
  runtime::say("DEBUG:  " + subscription.scanCode + " " + subscription.locationCode + " " + subscription.instrument);

  std::vector<broker::TagValue> filters = scan_filters(payload);
  const std::vector<broker::ScanRow> rows = co_await ib.requestScannerData(std::move(subscription), std::move(filters));
  const std::size_t taken = rows_taken(num_results, rows.size());

  json::array data;
  for (std::size_t i = 0; i < taken; ++i) {
    const broker::ScanRow& row = rows[i];
    if (!row.contractDetails) continue;
    const broker::Contract& contract = row.contractDetails->contract;
    std::string name = co_await long_name(ib, *row.contractDetails);
    std::string exchange = chosen_exchange(contract);

    const auto quote = ib.reqMktData(contract);
    co_await runtime::pause(std::chrono::seconds(1));
    const double last = quote->currentPrice();
    const double close = quote->close;

    data.push_back(json::object{
        {"symbol", contract.symbol},
        {"rank", static_cast<std::int64_t>(row.rank) + 1},
        {"name", std::move(name)},
        {"secType", contract.secType},
        {"exchange", std::move(exchange)},
        {"last", runtime::safe_value(last)},
        {"change_percent", change_percent(last, close)},
        {"volume", runtime::safe_value(quote->volume)},
    });
    // TWS grants a limited number of simultaneous market-data lines; a scan that
    // kept its rows subscribed would soon starve every later quote and scan.
    ib.cancelMktData(contract);
  }
  co_return json::object{{"type", "scanner"}, {"data", std::move(data)}};
}

}  // namespace market
