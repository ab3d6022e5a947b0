/*
 * Encodes the account summary and positions requests and decodes their replies into broker
 * records. Each request is framed with message version 1. Each decoder first skips the message's
 * version field, then reads fields strictly in wire order. A position reuses the shared contract
 * decoder for its contract part.
 */
#include "twsclient/client/account/account_codec.hpp"

#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::account {

// Sent as the tags text of a summary request: a single comma-separated list with no spaces.
const char* const kAllSummaryTags =
    "AccountType,NetLiquidation,TotalCashValue,SettledCash,AccruedCash,BuyingPower,"
    "EquityWithLoanValue,PreviousDayEquityWithLoanValue,GrossPositionValue,ReqTEquity,"
    "ReqTMargin,SMA,InitMarginReq,MaintMarginReq,AvailableFunds,ExcessLiquidity,Cushion,"
    "FullInitMarginReq,FullMaintMarginReq,FullAvailableFunds,FullExcessLiquidity,"
    "LookAheadNextChange,LookAheadInitMarginReq,LookAheadMaintMarginReq,"
    "LookAheadAvailableFunds,LookAheadExcessLiquidity,HighestSeverity,DayTradesRemaining,"
    "Leverage,$LEDGER";

wire::Encoder encode_account_summary_request(int reqId, const std::string& group, const std::string& tags) {
  // Field order after the header: request id, group, tags. The reply rows carry the same reqId.
  return wire::Encoder::request(wire::out::REQ_ACCOUNT_SUMMARY, 1).integer(reqId).text(group).text(tags);
}

wire::Encoder encode_cancel_account_summary(int reqId) {
  return wire::Encoder::request(wire::out::CANCEL_ACCOUNT_SUMMARY, 1).integer(reqId);
}

wire::Encoder encode_positions_request() {
  return wire::Encoder::request(wire::out::REQ_POSITIONS, 1);
}

// Fills one row per message; the caller collects rows until ACCOUNT_SUMMARY_END arrives for the
// same reqId.
AccountSummaryMessage decode_account_summary(wire::Decoder& in) {
  in.skip();  // version
  AccountSummaryMessage m;
  m.reqId = in.int32();
  m.row.account = in.text();
  m.row.tag = in.text();
  m.row.value = in.text();
  m.row.currency = in.text();
  return m;
}

int decode_account_summary_end(wire::Decoder& in) {
  in.skip();  // version
  return in.int32();
}

broker::PositionRow decode_position(wire::Decoder& in) {
  in.skip();  // version (3 at this server version)
  broker::PositionRow p;
  p.account = in.text();
  // The contract block comes between the account and the two numbers, so it must consume exactly
  // its own fields.
  p.contract = contracts::take_contract(in);
  p.position = in.number();
  p.avgCost = in.number();
  return p;
}

}  // namespace tws::account
