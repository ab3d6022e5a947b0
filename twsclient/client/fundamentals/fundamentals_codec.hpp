/*
 * Declares the request and cancel encoders and the reply message that decode_fundamental_data
 * fills, keeping the report text exactly as it arrived.
 */
#pragma once
// Fundamental reports on the wire: REQ_FUNDAMENTAL_DATA -> FUNDAMENTAL_DATA.
#include <string>

#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::fundamentals {

wire::Encoder encode_fundamental_request(int reqId, const broker::Contract& contract, const std::string& reportType);
wire::Encoder encode_cancel_fundamental(int reqId);

struct FundamentalDataMessage {
  int reqId = 0;
  std::string report;
};
FundamentalDataMessage decode_fundamental_data(wire::Decoder& in);

}  // namespace tws::fundamentals
