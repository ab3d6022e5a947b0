// Decoding of client messages: named fields, unread and missing fields.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <string>
#include <vector>

#include "tws-sim/protocol/requests.hpp"
#include "wire/fields.hpp"
#include "wire/message_ids.hpp"

namespace sim::protocol {
namespace {

using tws::wire::Encoder;
namespace out = tws::wire::out;

// The fields are the message id, 1, the order id and the manual cancel time. Every field is
// consumed, so the journal lists no unread ones.
TEST(RequestDecoding, CancelOrderCarriesItsIdAndManualTime) {
  Encoder e;
  e.integer(out::CANCEL_ORDER).integer(1).integer(17).text("20261216 10:00:00");
  const auto d = decode_request(e.payload());
  const auto& cancel = std::get<CancelOrderRequest>(d.request);
  EXPECT_EQ(cancel.orderId, 17);
  EXPECT_EQ(cancel.manualOrderCancelTime, "20261216 10:00:00");
  EXPECT_EQ(d.journal.at("msg").as_string(), "cancelOrder");
  EXPECT_EQ(d.journal.at("orderId").as_int64(), 17);
  EXPECT_FALSE(d.journal.contains("unreadFields"));
}

// Builds a scanner subscription with the row count given as text, a fixed instrument, location and
// scan code, and the filter string near the end.
std::string scanner_request(const std::string& numberOfRows, const std::string& filters) {
  Encoder e;
  e.integer(out::REQ_SCANNER_SUBSCRIPTION).integer(4).text(numberOfRows).text("STK").text("STK.US.MAJOR").text("HOT_BY_VOLUME");
  // Price, volume, market cap, rating, maturity and coupon limits, convertibles.
  for (int i = 0; i < 14; ++i) e.text("");
  e.text("").text("");                      // average option volume, setting pairs
  e.text("");                               // stock type filter
  e.text(filters);
  e.text("");
  return e.payload();
}

// An empty row count decodes to -1. The filter string is split at ';' and '=' into pairs in their
// order, with no pair for the trailing ';'. The journal keeps the raw string.
TEST(RequestDecoding, ScannerFiltersArriveAsTagValuePairs) {
  const auto d = decode_request(scanner_request("", "usdMarketCapAbove=1000000000;avgVolumeAbove=500000;priceAbove=2.5;"));
  const auto& scan = std::get<ScannerRequest>(d.request).scan;
  EXPECT_EQ(scan.numberOfRows, -1);
  EXPECT_EQ(scan.scanCode, "HOT_BY_VOLUME");
  const std::vector<std::pair<std::string, std::string>> expected{
      {"usdMarketCapAbove", "1000000000"}, {"avgVolumeAbove", "500000"}, {"priceAbove", "2.5"}};
  EXPECT_EQ(scan.filters, expected);
  EXPECT_EQ(d.journal.at("scannerSubscriptionFilterOptions").as_string(),
            "usdMarketCapAbove=1000000000;avgVolumeAbove=500000;priceAbove=2.5;");
}

TEST(RequestDecoding, ScannerRowCountsAreWholeNumbers) {
  EXPECT_EQ(std::get<ScannerRequest>(decode_request(scanner_request("25", "")).request).scan.numberOfRows, 25);
  EXPECT_EQ(std::get<ScannerRequest>(decode_request(scanner_request("-1", "")).request).scan.numberOfRows, -1);
  // NaN, infinity, a fraction and numbers too large in size are each refused with WireError
  // instead of being converted.
  for (const char* rows : {"nan", "inf", "2.5", "1e20", "-3e9"}) {
    SCOPED_TRACE(rows);
    EXPECT_THROW(decode_request(scanner_request(rows, "")), tws::wire::WireError);
  }
}

TEST(RequestDecoding, ExtraFieldsAreListedInTheJournal) {
  Encoder e;
  // Positions takes only its version, so "surplus" and 9 are left over, and both are listed.
  e.integer(out::REQ_POSITIONS).integer(1).text("surplus").integer(9);
  const auto d = decode_request(e.payload());
  ASSERT_TRUE(d.journal.contains("unreadFields"));
  EXPECT_EQ(d.journal.at("unreadFields").as_array().size(), 2u);
}

// A client that writes its own code page (here Latin-1) must not make a journal
// line that is not JSON: tests read the journal with strict JSON readers.
TEST(RequestDecoding, TextsOfOtherEncodingsReachTheJournalAsUtf8) {
  Encoder e;
  // 0xE9 and the lone 0x90 are not valid UTF-8. Each becomes U+FFFD, which is EF BF BD in UTF-8,
  // while the 0x01 byte is kept. The serialize-then-parse round trip proves the journal is
  // well-formed JSON.
  e.integer(out::REQ_POSITIONS).integer(1).text("caf\xe9").text("\x01\x90");
  const auto d = decode_request(e.payload());
  const auto& unread = d.journal.at("unreadFields").as_array();
  ASSERT_EQ(unread.size(), 2u);
  EXPECT_EQ(unread[0].as_string(), "caf\xef\xbf\xbd");
  EXPECT_EQ(unread[1].as_string(), "\x01\xef\xbf\xbd");
  EXPECT_EQ(boost::json::parse(boost::json::serialize(d.journal)), boost::json::value(d.journal));
}

TEST(RequestDecoding, ShortMessagesAndBadNumbersAreRefused) {
  Encoder shortSummary;
  // The summary stops after "All", one field short, which throws instead of reading a default.
  shortSummary.integer(out::REQ_ACCOUNT_SUMMARY).integer(1).integer(3).text("All");
  EXPECT_THROW(decode_request(shortSummary.payload()), tws::wire::WireError);
  Encoder badId;
  badId.integer(out::CANCEL_ORDER).integer(1).text("seven").text("");
  EXPECT_THROW(decode_request(badId.payload()), tws::wire::WireError);
}

TEST(RequestDecoding, UnknownMessagesAreKeptForAnErrorAnswer) {
  Encoder e;
  // Not thrown. The id is kept so that the session can answer with an error.
  e.integer(49).integer(1);  // current time, which the simulator does not serve
  const auto d = decode_request(e.payload());
  EXPECT_EQ(std::get<UnknownMessage>(d.request).messageId, 49);
  EXPECT_EQ(d.journal.at("msg").as_string(), "unknown");
}

// The account, execution and order requests other clients make, as @stoqey/ib
// and the reference clients send them at server version 176.
struct AccountRequestCase {
  const char* name;
  // Every field is written as text, numbers included.
  std::vector<std::string> fields;  // after the message id
  int messageId;
  const char* journalName;
  const char* field;  // one field the journal must show
  const char* value;
};

class AccountRequests : public ::testing::TestWithParam<AccountRequestCase> {};

// Strings are compared directly and other JSON values by their serialized form, so numbers appear
// as "9" and flags as "true" or "false".
TEST_P(AccountRequests, DecodeWithTheirFieldsNamed) {
  const auto& c = GetParam();
  Encoder e;
  e.integer(c.messageId);
  for (const auto& f : c.fields) e.text(f);
  const auto d = decode_request(e.payload());
  EXPECT_FALSE(std::holds_alternative<UnknownMessage>(d.request));
  EXPECT_EQ(d.journal.at("msg").as_string(), c.journalName);
  EXPECT_FALSE(d.journal.contains("unreadFields"));
  const auto& v = d.journal.at(c.field);
  EXPECT_EQ(v.is_string() ? std::string(v.as_string()) : boost::json::serialize(v), c.value);
}

// Flags sent as digits must appear in the journal as JSON booleans. For example, the one field of
// CompletedOrders, "0", becomes apiOnly false.
INSTANTIATE_TEST_SUITE_P(
    Requests, AccountRequests,
    ::testing::Values(
        AccountRequestCase{"AccountUpdates", {"2", "1", "DU1234567"}, 6, "reqAccountUpdates", "subscribe", "true"},
        AccountRequestCase{"AccountUpdatesMulti", {"1", "9", "DU1234567", "", "1"}, 76, "reqAccountUpdatesMulti",
                           "ledgerAndNLV", "true"},
        AccountRequestCase{"CancelAccountUpdatesMulti", {"1", "9"}, 77, "cancelAccountUpdatesMulti", "reqId", "9"},
        AccountRequestCase{"PnL", {"3", "DU1234567", ""}, 92, "reqPnL", "account", "DU1234567"},
        AccountRequestCase{"CancelPnL", {"3"}, 93, "cancelPnL", "reqId", "3"},
        AccountRequestCase{"PnLSingle", {"4", "DU1234567", "", "265598"}, 94, "reqPnLSingle", "conId", "265598"},
        AccountRequestCase{"CancelPnLSingle", {"4"}, 95, "cancelPnLSingle", "reqId", "4"},
        AccountRequestCase{"Executions", {"3", "5", "0", "", "", "AAPL", "STK", "", "BUY"}, 7, "reqExecutions",
                           "symbol", "AAPL"},
        AccountRequestCase{"CompletedOrders", {"0"}, 99, "reqCompletedOrders", "apiOnly", "false"},
        AccountRequestCase{"GlobalCancel", {"1"}, 58, "reqGlobalCancel", "version", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim::protocol
