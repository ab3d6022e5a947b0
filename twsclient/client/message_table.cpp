/*
 * Maps each incoming message id to a handler that decodes the payload with the matching codec and
 * hands the result to ClientState. dispatch_message reads the id first, then passes the same
 * decoder on, so each codec starts reading just after the id. Ids missing from the table are
 * dropped after only the id is read.
 */
#include "twsclient/client/message_table.hpp"

#include <unordered_map>

#include "twsclient/wire/message_ids.hpp"

namespace tws {

namespace in = wire::in;

namespace {
// Built once, on first use, as a function-local static, which C++ initializes in a thread-safe
// way. The lambdas capture nothing, so each converts to the plain function pointer MessageHandler.
// The end-marker handlers for open orders and positions read nothing past the id.
const std::unordered_map<int, MessageHandler>& table() {
  static const std::unordered_map<int, MessageHandler> handlers = {
      {in::TICK_PRICE, [](wire::Decoder& d, ClientState& s) { s.on_tick(market_data::decode_tick_price(d)); }},
      {in::TICK_SIZE, [](wire::Decoder& d, ClientState& s) { s.on_tick(market_data::decode_tick_size(d)); }},
      {in::ORDER_STATUS, [](wire::Decoder& d, ClientState& s) { s.on_order_status(orders::decode_order_status(d)); }},
      {in::ERR_MSG, [](wire::Decoder& d, ClientState& s) { s.on_error(session::decode_error(d)); }},
      {in::OPEN_ORDER, [](wire::Decoder& d, ClientState& s) { s.on_open_order(orders::decode_open_order(d)); }},
      {in::NEXT_VALID_ID, [](wire::Decoder& d, ClientState& s) { s.on_next_valid_id(session::decode_next_valid_id(d)); }},
      {in::CONTRACT_DATA, [](wire::Decoder& d, ClientState& s) { s.on_contract_data(contracts::decode_contract_data(d)); }},
      {in::MANAGED_ACCTS, [](wire::Decoder& d, ClientState& s) { s.on_managed_accounts(session::decode_managed_accounts(d)); }},
      {in::HISTORICAL_DATA, [](wire::Decoder& d, ClientState& s) { s.on_historical_data(historical::decode_historical_data(d)); }},
      {in::SCANNER_DATA, [](wire::Decoder& d, ClientState& s) { s.on_scanner_data(scanner::decode_scanner_data(d)); }},
      {in::FUNDAMENTAL_DATA, [](wire::Decoder& d, ClientState& s) { s.on_fundamental_data(fundamentals::decode_fundamental_data(d)); }},
      {in::CONTRACT_DATA_END, [](wire::Decoder& d, ClientState& s) { s.on_contract_data_end(contracts::decode_contract_data_end(d)); }},
      {in::OPEN_ORDER_END, [](wire::Decoder&, ClientState& s) { s.on_open_order_end(); }},
      {in::POSITION, [](wire::Decoder& d, ClientState& s) { s.on_position(account::decode_position(d)); }},
      {in::POSITION_END, [](wire::Decoder&, ClientState& s) { s.on_position_end(); }},
      {in::ACCOUNT_SUMMARY, [](wire::Decoder& d, ClientState& s) { s.on_account_summary(account::decode_account_summary(d)); }},
      {in::ACCOUNT_SUMMARY_END, [](wire::Decoder& d, ClientState& s) { s.on_account_summary_end(account::decode_account_summary_end(d)); }},
      {in::SYMBOL_SAMPLES, [](wire::Decoder& d, ClientState& s) { s.on_symbol_samples(contracts::decode_symbol_samples(d)); }},
  };
  return handlers;
}
}  // namespace

// Looks the id up in the shared table and returns nullptr on a miss, so an unknown id never
// throws.
MessageHandler handler_for(int messageId) {
  const auto it = table().find(messageId);
  return it == table().end() ? nullptr : it->second;
}

void dispatch_message(std::string_view payload, ClientState& state) {
  wire::Decoder decoder(payload);
  const int id = decoder.int32();
  // Errors raised while decoding pass straight out of this call; the rest of the payload after an
  // unknown id is never checked.
  if (auto handler = handler_for(id)) handler(decoder, state);
}

}  // namespace tws
