#pragma once
// Market scans on the wire: REQ_SCANNER_SUBSCRIPTION with its filter options,
// SCANNER_DATA (one message with every row), CANCEL_SCANNER_SUBSCRIPTION.
#include <vector>

#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::scanner {

// Filters travel as one text "tag=value;tag=value;". A ';' in a tag or value, or
// an '=' in a tag, would make TWS read different filters than asked, so such a
// filter is refused (wire::WireError) before anything is sent.
wire::Encoder encode_scanner_subscription(int reqId, const broker::ScannerSubscription& subscription,
                                          const std::vector<broker::TagValue>& filters);
wire::Encoder encode_cancel_scanner_subscription(int reqId);

struct ScannerDataMessage {
  int reqId = 0;
  std::vector<broker::ScanRow> rows;
};
ScannerDataMessage decode_scanner_data(wire::Decoder& in);

}  // namespace tws::scanner
