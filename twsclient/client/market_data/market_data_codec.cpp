#include "twsclient/client/market_data/market_data_codec.hpp"

#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::market_data {

namespace tick {
inline constexpr int BID = 1;
inline constexpr int ASK = 2;
inline constexpr int LAST = 4;
inline constexpr int VOLUME = 8;
inline constexpr int CLOSE = 9;
inline constexpr int DELAYED_BID = 66;
inline constexpr int DELAYED_ASK = 67;
inline constexpr int DELAYED_LAST = 68;
inline constexpr int DELAYED_VOLUME = 74;
inline constexpr int DELAYED_CLOSE = 75;
}  // namespace tick

wire::Encoder encode_market_data_request(int tickerId, const broker::Contract& contract) {
  wire::Encoder out = wire::Encoder::request(wire::out::REQ_MKT_DATA, 11);
  out.integer(tickerId);
  contracts::put_contract(out, contract);
  out.boolean(false)   // no delta-neutral contract
      .text("")        // generic tick list: the default set
      .boolean(false)  // snapshot
      .boolean(false)  // regulatory snapshot
      .text("");       // market data options
  return out;
}

wire::Encoder encode_cancel_market_data(int tickerId) {
  return wire::Encoder::request(wire::out::CANCEL_MKT_DATA, 2).integer(tickerId);
}

wire::Encoder encode_market_data_type(int type) {
  return wire::Encoder::request(wire::out::REQ_MARKET_DATA_TYPE, 1).integer(type);
}

Tick decode_tick_price(wire::Decoder& in) {
  in.skip();  // version
  Tick t;
  t.tickerId = in.int32();
  t.tickType = in.int32();
  t.value = in.number();
  // TWS sends -1 when a side has no quote (no bid, say): that is "unknown", not
  // a price of -1.
  if (t.value == -1.0) t.value = broker::NaN;
  // size and attribute mask follow; sizes arrive again as TICK_SIZE.
  return t;
}

Tick decode_tick_size(wire::Decoder& in) {
  in.skip();  // version
  Tick t;
  t.tickerId = in.int32();
  t.tickType = in.int32();
  const double size = in.decimal();
  t.value = size == wire::kUnsetDouble ? broker::NaN : size;
  return t;
}

void apply_tick(broker::LiveQuote& quote, int tickType, double value) {
  switch (tickType) {
    case tick::BID:
    case tick::DELAYED_BID:
      quote.bid = value;
      break;
    case tick::ASK:
    case tick::DELAYED_ASK:
      quote.ask = value;
      break;
    case tick::LAST:
    case tick::DELAYED_LAST:
      quote.last = value;
      break;
    case tick::CLOSE:
    case tick::DELAYED_CLOSE:
      quote.close = value;
      break;
    case tick::VOLUME:
    case tick::DELAYED_VOLUME:
      quote.volume = value;
      break;
    default:
      break;
  }
}

}  // namespace tws::market_data
