#pragma once
// The account on the wire: the summary (REQ_ACCOUNT_SUMMARY -> ACCOUNT_SUMMARY ...
// ACCOUNT_SUMMARY_END), and the positions subscription (REQ_POSITIONS ->
// POSITION ... POSITION_END, then updates).
#include <string>

#include "twsclient/broker/records.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws::account {

// Every summary tag TWS knows, plus "$LEDGER" for the base-currency ledger rows
// that carry UnrealizedPnL and RealizedPnL.
extern const char* const kAllSummaryTags;

wire::Encoder encode_account_summary_request(int reqId, const std::string& group, const std::string& tags);
wire::Encoder encode_cancel_account_summary(int reqId);
wire::Encoder encode_positions_request();

struct AccountSummaryMessage {
  int reqId = 0;
  broker::AccountSummaryRow row;
};
AccountSummaryMessage decode_account_summary(wire::Decoder& in);
int decode_account_summary_end(wire::Decoder& in);

broker::PositionRow decode_position(wire::Decoder& in);

}  // namespace tws::account
