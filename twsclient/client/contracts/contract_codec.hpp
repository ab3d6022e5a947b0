#pragma once
// Contracts on the wire: the contract fields that requests carry, contract
// details (REQ_CONTRACT_DATA -> CONTRACT_DATA ... CONTRACT_DATA_END) and the
// matching-symbols search (REQ_MATCHING_SYMBOLS -> SYMBOL_SAMPLES).
#include <string>
#include <vector>

#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::contracts {

// conId through tradingClass, the block most requests share.
void put_contract(wire::Encoder& out, const broker::Contract& contract);

// The same block as positions and open orders carry it.
broker::Contract take_contract(wire::Decoder& in);
// The block that contract details and scan rows share: symbol through tradingClass,
// with the market name between them and only the date part of the expiry.
void take_listing(wire::Decoder& in, broker::Contract& contract);

wire::Encoder encode_contract_details_request(int reqId, const broker::Contract& contract);
wire::Encoder encode_matching_symbols_request(int reqId, const std::string& pattern);

struct ContractDataMessage {
  int reqId = 0;
  broker::ContractDetails details;
};
// The message id has been read already.
ContractDataMessage decode_contract_data(wire::Decoder& in);
int decode_contract_data_end(wire::Decoder& in);

struct SymbolSamplesMessage {
  int reqId = 0;
  std::vector<broker::SymbolMatch> matches;
};
SymbolSamplesMessage decode_symbol_samples(wire::Decoder& in);

// "20240119 16:00 US/Central" and "20240119" both give "20240119".
std::string expiry_date_part(std::string_view lastTradeDate);

}  // namespace tws::contracts
