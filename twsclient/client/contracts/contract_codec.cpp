/*
 * Writes and reads the contract fields shared by several messages, and decodes contract-details
 * and symbol-sample replies. Decoding is purely positional, so every skip count must match the
 * server's layout, or all later fields shift. put_contract and take_contract use the same order,
 * except that take_contract reads no primaryExchange field. Details replies read the listing
 * fields first and then conId, which the listing omits.
 */
#include "twsclient/client/contracts/contract_codec.hpp"

#include "twsclient/client/session_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::contracts {

void put_contract(wire::Encoder& out, const broker::Contract& c) {
  out.integer(c.conId)
      .text(c.symbol)
      .text(c.secType)
      .text(c.lastTradeDateOrContractMonth)
      .number(c.strike)
      .text(c.right)
      .text(c.multiplier)
      .text(c.exchange)
      .text(c.primaryExchange)
      .text(c.currency)
      .text(c.localSymbol)
      .text(c.tradingClass);
}

// Reads the same fields as put_contract, in the same order, but with no primaryExchange between
// exchange and currency.
broker::Contract take_contract(wire::Decoder& in) {
  broker::Contract c;
  c.conId = in.integer();
  c.symbol = in.text();
  c.secType = in.text();
  c.lastTradeDateOrContractMonth = in.text();
  c.strike = in.number();
  c.right = in.text();
  c.multiplier = in.text();
  c.exchange = in.text();
  c.currency = in.text();
  c.localSymbol = in.text();
  c.tradingClass = in.text();
  return c;
}

// Carries no conId; decode_contract_data reads it right after this.
void take_listing(wire::Decoder& in, broker::Contract& c) {
  c.symbol = in.text();
  c.secType = in.text();
  c.lastTradeDateOrContractMonth = expiry_date_part(in.text());
  c.strike = in.number();
  c.right = in.text();
  c.exchange = in.text();
  c.currency = in.text();
  c.localSymbol = in.text();
  in.skip();  // marketName
  c.tradingClass = in.text();
}

// Framed as version 8. After the contract come includeExpired as false and three empty identifier
// fields.
wire::Encoder encode_contract_details_request(int reqId, const broker::Contract& contract) {
  wire::Encoder out = wire::Encoder::request(wire::out::REQ_CONTRACT_DATA, 8);
  out.integer(reqId);
  put_contract(out, contract);
  out.boolean(false)  // includeExpired
      .text("")       // secIdType
      .text("")       // secId
      .text("");      // issuerId
  return out;
}

// Built without Encoder::request, so only the message id goes before the request id and pattern.
wire::Encoder encode_matching_symbols_request(int reqId, const std::string& pattern) {
  wire::Encoder out;
  out.integer(wire::out::REQ_MATCHING_SYMBOLS).integer(reqId).text(pattern);
  return out;
}

// Cuts at the first space or dash, so "20240621 16:00" becomes "20240621". With neither separator,
// substr to npos keeps the whole text.
std::string expiry_date_part(std::string_view lastTradeDate) {
  const auto cut = lastTradeDate.find_first_of(" -");
  return std::string(lastTradeDate.substr(0, cut));
}

ContractDataMessage decode_contract_data(wire::Decoder& in) {
  // From version 164 on the message carries no version field of its own.
  ContractDataMessage m;
  m.reqId = in.int32();
  auto& d = m.details;
  auto& c = d.contract;
  take_listing(in, c);
  c.conId = in.integer();
  in.skip();  // minTick
  c.multiplier = in.text();
  in.skip(2);  // orderTypes, validExchanges
  in.skip(2);  // priceMagnifier, underConId
  d.longName = session::unescape_unicode(in.text());
  c.primaryExchange = in.text();
  in.skip(4);  // contractMonth, industry, category, subcategory
  d.timeZoneId = in.text();
  in.skip(2);  // tradingHours, liquidHours
  in.skip(2);  // evRule, evMultiplier
  // The secId list is a count followed by tag and value pairs, hence twice the count. A negative
  // count skips nothing.
  const int secIds = in.int32();
  in.skip(2 * static_cast<std::size_t>(secIds < 0 ? 0 : secIds));
  // aggGroup, underSymbol, underSecType, marketRuleIds, realExpirationDate,
  // stockType, minSize, sizeIncrement, suggestedSizeIncrement follow; unused.
  return m;
}

int decode_contract_data_end(wire::Decoder& in) {
  in.skip();  // version
  return in.int32();
}

SymbolSamplesMessage decode_symbol_samples(wire::Decoder& in) {
  SymbolSamplesMessage m;
  m.reqId = in.int32();
  // Each match is a fixed run of fields plus a variable list of derivative types.
  const int count = in.int32();
  for (int i = 0; i < count; ++i) {
    broker::SymbolMatch match;
    auto& c = match.contract;
    c.conId = in.integer();
    c.symbol = in.text();
    c.secType = in.text();
    c.primaryExchange = in.text();
    c.currency = in.text();
    const int derivatives = in.int32();
    // The derivative count is followed by that many type fields. A negative count skips nothing.
    in.skip(static_cast<std::size_t>(derivatives < 0 ? 0 : derivatives));
    in.skip(2);  // description, issuerId (version 176)
    m.matches.push_back(std::move(match));
  }
  return m;
}

}  // namespace tws::contracts
