#pragma once
// Historical bars on the wire: REQ_HISTORICAL_DATA (never kept up to date) and
// the one HISTORICAL_DATA message that answers it at this server version.
#include <string>
#include <vector>

#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::historical {

wire::Encoder encode_historical_request(int reqId, const broker::Contract& contract, const broker::BarRequest& request);
wire::Encoder encode_cancel_historical(int reqId);

struct HistoricalDataMessage {
  int reqId = 0;
  std::vector<broker::HistoricalBar> bars;  // dates as TWS wrote them
};
HistoricalDataMessage decode_historical_data(wire::Decoder& in);

}  // namespace tws::historical
