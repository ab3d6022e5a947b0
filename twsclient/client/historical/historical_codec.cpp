#include "twsclient/client/historical/historical_codec.hpp"

#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::historical {

wire::Encoder encode_historical_request(int reqId, const broker::Contract& contract, const broker::BarRequest& r) {
  wire::Encoder out;
  out.integer(wire::out::REQ_HISTORICAL_DATA).integer(reqId);
  contracts::put_contract(out, contract);
  // An absent duration or bar size goes out empty; TWS answers that with an error.
  out.boolean(false)  // includeExpired
      .text(r.endDateTime)
      .text(r.barSizeSetting.value_or(""))
      .text(r.durationStr.value_or(""))
      .boolean(r.useRTH)
      .text(r.whatToShow)
      .integer(r.formatDate)
      .boolean(false)  // keepUpToDate
      .text("");       // chart options
  return out;
}

wire::Encoder encode_cancel_historical(int reqId) {
  return wire::Encoder::request(wire::out::CANCEL_HISTORICAL_DATA, 1).integer(reqId);
}

HistoricalDataMessage decode_historical_data(wire::Decoder& in) {
  HistoricalDataMessage m;
  m.reqId = in.int32();
  in.skip(2);  // start and end of the span
  const int count = in.int32();
  for (int i = 0; i < count; ++i) {
    broker::HistoricalBar bar;
    bar.date = in.text();
    bar.open = in.number();
    bar.high = in.number();
    bar.low = in.number();
    bar.close = in.number();
    bar.volume = in.number();
    in.skip(2);  // WAP, bar count
    m.bars.push_back(std::move(bar));
  }
  return m;
}

}  // namespace tws::historical
