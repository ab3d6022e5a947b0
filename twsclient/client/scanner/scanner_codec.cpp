/*
 * Builds the market-scanner request and cancel messages and reads SCANNER_DATA into rows.
 * encode_scanner_subscription writes its fields in a fixed order. From the subscription it sends
 * only the row count, instrument, location and scan code. Every other numeric filter goes out
 * unset and every text filter empty. The caller's filters travel as one text built by
 * tag_value_list. decode_scanner_data reads the request id and a row count, then each row's rank,
 * conId and listing.
 */
#include "twsclient/client/scanner/scanner_codec.hpp"

#include <string>

#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::scanner {

namespace {
// Example: {("priceAbove","5"), ("marketCapAbove","1e9")} gives
// "priceAbove=5;marketCapAbove=1e9;", each pair closed by its own ';'. An empty list gives an
// empty text.
std::string tag_value_list(const std::vector<broker::TagValue>& pairs) {
  std::string out;
  for (const auto& p : pairs) {
    // The tag is checked for both ';' and '=', the value only for ';', so a value may hold an '='.
    // The check runs before a pair is appended, so a refused filter throws and no text comes back.
    if (p.tag.find_first_of(";=") != std::string::npos || p.value.find(';') != std::string::npos)
      throw wire::WireError("scanner filter '" + p.tag + "' holds a ';' or '=' and cannot be sent to TWS");
    out += p.tag + "=" + p.value + ";";
  }
  return out;
}
}  // namespace

wire::Encoder encode_scanner_subscription(int reqId, const broker::ScannerSubscription& s,
                                          const std::vector<broker::TagValue>& filters) {
  // The chain's order is the wire layout TWS reads by position: adding, dropping or swapping one
  // field shifts every field after it.
  constexpr double kUnset = wire::kUnsetDouble;
  constexpr int kUnsetInt = wire::kUnsetInteger;
  wire::Encoder out;
  out.integer(wire::out::REQ_SCANNER_SUBSCRIPTION)
      .integer(reqId)
      .integer(s.numberOfRows)
      .text(s.instrument)
      .text(s.locationCode)
      .text(s.scanCode)
      .number_or_unset(kUnset)      // abovePrice
      .number_or_unset(kUnset)      // belowPrice
      .integer_or_unset(kUnsetInt)  // aboveVolume
      .number_or_unset(kUnset)      // marketCapAbove
      .number_or_unset(kUnset)      // marketCapBelow
      .text("").text("")            // moodyRatingAbove, moodyRatingBelow
      .text("").text("")            // spRatingAbove, spRatingBelow
      .text("").text("")            // maturityDateAbove, maturityDateBelow
      .number_or_unset(kUnset)      // couponRateAbove
      .number_or_unset(kUnset)      // couponRateBelow
      .boolean(false)               // excludeConvertible
      .integer_or_unset(kUnsetInt)  // averageOptionVolumeAbove
      .text("")                     // scannerSettingPairs
      .text("")                     // stockTypeFilter
      .text(tag_value_list(filters))
      .text("");  // subscription options
  return out;
}

wire::Encoder encode_cancel_scanner_subscription(int reqId) {
  return wire::Encoder::request(wire::out::CANCEL_SCANNER_SUBSCRIPTION, 1).integer(reqId);
}

ScannerDataMessage decode_scanner_data(wire::Decoder& in) {
  // The leading version field is read past without being checked.
  in.skip();  // version
  ScannerDataMessage m;
  m.reqId = in.int32();
  // A count of zero or less leaves rows empty; each row below must be read in full to keep the
  // decoder aligned.
  const int count = in.int32();
  for (int i = 0; i < count; ++i) {
    broker::ScanRow row;
    row.rank = in.int32();
    broker::ContractDetails details;
    details.contract.conId = in.integer();
    // take_listing fills the rest of the contract after the conId; the four skipped fields must
    // still be read so the next rank starts at the right place.
    contracts::take_listing(in, details.contract);
    in.skip(4);  // distance, benchmark, projection, legs
    row.contractDetails = std::move(details);
    m.rows.push_back(std::move(row));
  }
  return m;
}

}  // namespace tws::scanner
