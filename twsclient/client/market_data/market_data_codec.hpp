#pragma once
// Streaming quotes on the wire: REQ_MKT_DATA / CANCEL_MKT_DATA, the market data
// type, and the TICK_PRICE / TICK_SIZE messages that fill a LiveQuote.
#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::market_data {

// 1 live, 2 frozen, 3 delayed where live is not subscribed, 4 delayed frozen.
inline constexpr int kDelayedWhereNotLive = 3;

wire::Encoder encode_market_data_request(int tickerId, const broker::Contract& contract);
wire::Encoder encode_cancel_market_data(int tickerId);
wire::Encoder encode_market_data_type(int type);

struct Tick {
  int tickerId = 0;
  int tickType = 0;
  double value = 0.0;
};
Tick decode_tick_price(wire::Decoder& in);
Tick decode_tick_size(wire::Decoder& in);

// Puts a tick into the quote field it belongs to; delayed ticks fill the same
// fields as live ones. Other tick types leave the quote alone.
void apply_tick(broker::LiveQuote& quote, int tickType, double value);

}  // namespace tws::market_data
