/*
 * Builds the fundamental-report request and its cancel as wire encoders, and reads the reply back
 * into a request id and the report text. The reqId given when encoding is the one the reply
 * carries back.
 */
#include "twsclient/client/fundamentals/fundamentals_codec.hpp"

#include "twsclient/wire/message_ids.hpp"

namespace tws::fundamentals {

wire::Encoder encode_fundamental_request(int reqId, const broker::Contract& c, const std::string& reportType) {
  wire::Encoder out = wire::Encoder::request(wire::out::REQ_FUNDAMENTAL_DATA, 2);
  // Only part of the contract goes out here, not the shared put_contract block: conId, symbol,
  // secType, exchange, primaryExchange, currency and localSymbol.
  out.integer(reqId)
      .integer(c.conId)
      .text(c.symbol)
      .text(c.secType)
      .text(c.exchange)
      .text(c.primaryExchange)
      .text(c.currency)
      .text(c.localSymbol)
      .text(reportType)
      .text("");  // options
  return out;
}

wire::Encoder encode_cancel_fundamental(int reqId) {
  return wire::Encoder::request(wire::out::CANCEL_FUNDAMENTAL_DATA, 1).integer(reqId);
}

FundamentalDataMessage decode_fundamental_data(wire::Decoder& in) {
  in.skip();  // version
  FundamentalDataMessage m;
  m.reqId = in.int32();
  m.report = in.text();
  return m;
}

}  // namespace tws::fundamentals
