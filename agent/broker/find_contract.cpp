#include "agent/broker/find_contract.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>

#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace broker {

namespace json = boost::json;

namespace {

// "exchange" and "currency" fall back to their defaults whenever they are empty.
std::string text_or(const json::value& payload, std::string_view member, std::string fallback) {
  if (runtime::is_empty(payload, member)) return fallback;
  return runtime::text_field(runtime::member(payload, member), member);
}

std::string_view requested_sec_type(const json::value& payload) {
  const json::value sec_type = runtime::member_or(payload, "sec_type", "STK");
  if (const json::string* text = sec_type.if_string()) {
    if (*text == "OPT") return "OPT";
    if (*text == "FUT") return "FUT";
  }
  return "STK";
}

// The wire carries a strike as a decimal, so a text strike ("150") goes as the number
// it writes; a text that writes no number has no place in that field.
double strike_of(const json::value& payload, double unset) {
  const json::value* strike = runtime::find_member(payload, "strike");
  if (!strike || strike->is_null()) return unset;
  const json::string* text = strike->if_string();
  if (!text) return runtime::required_number(*strike, "strike");
  if (text->empty()) return unset;
  double value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value))
    throw runtime::PayloadError("strike", "a number or a text of one", *strike);
  return value;
}

Contract requested_contract(const json::value& payload) {
  Contract contract;
  contract.symbol = runtime::optional_text(payload, "symbol");
  contract.exchange = text_or(payload, "exchange", "SMART");
  contract.currency = text_or(payload, "currency", "USD");
  contract.secType = requested_sec_type(payload);
  if (contract.secType == "OPT" || contract.secType == "FUT")
    contract.lastTradeDateOrContractMonth = runtime::optional_text(payload, "lastTradeDateOrContractMonth");
  if (contract.secType == "OPT") {
    contract.strike = strike_of(payload, contract.strike);
    contract.right = runtime::optional_text(payload, "right");
  }
  return contract;
}

// The symbol as the console line and the error text show it; an absent one reads "null".
std::string symbol_label(const json::value& payload) {
  const json::value* symbol = runtime::find_member(payload, "symbol");
  return runtime::render(symbol ? *symbol : json::value(nullptr));
}

}  // namespace

Awaitable<ContractOrError> find_contract(BrokerClient& ib, const json::value& payload) {
  const std::string label = symbol_label(payload);
  runtime::say(fmt::format("🔍 Finding contract for {}...", label));
  // A refused value fails here, after the line and before anything is sent.
  const Contract requested = requested_contract(payload);

  std::vector<Contract> qualified = co_await ib.qualifyContract(requested);
  if (!qualified.empty()) co_return std::move(qualified.front());

  // TWS could not complete it: a looser search by symbol, which may spell it
  // differently (BRK.B as BRK B), but only of the kind and currency asked for.
  const std::vector<SymbolMatch> matches = co_await ib.findMatchingSymbols(requested.symbol);
  for (const SymbolMatch& match : matches) {
    if (match.contract.secType != requested.secType || match.contract.currency != requested.currency) continue;
    Contract found = match.contract;
    found.exchange = found.primaryExchange.empty() ? requested.exchange : found.primaryExchange;
    co_return found;
  }
  co_return runtime::error_reply(fmt::format("No contract found for {}", label));
}

}  // namespace broker
