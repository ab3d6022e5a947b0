// Messages as TWS sends them at version 176, and the records the client makes
// of them.
#include <gtest/gtest.h>

#include <cmath>

#include "twsclient/client/account/account_codec.hpp"
#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/client/fundamentals/fundamentals_codec.hpp"
#include "twsclient/client/historical/historical_codec.hpp"
#include "twsclient/client/market_data/market_data_codec.hpp"
#include "twsclient/client/message_table.hpp"
#include "twsclient/client/orders/order_codec.hpp"
#include "twsclient/client/scanner/scanner_codec.hpp"
#include "twsclient/client/session_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::testing {
namespace {

// A message's payload, read past its message id (which must be `id`).
class Message {
 public:
  // Builds the payload the way TWS frames it: the id, then each field, every one followed by a
  // NUL, so an empty field becomes a lone NUL. For example, id 10 with fields {"7", ""} gives
  // "10\0" "7\0" "\0".
  Message(int id, std::vector<std::string> fields) {
    payload_ = std::to_string(id);
    payload_.push_back('\0');
    for (const auto& f : fields) {
      payload_ += f;
      payload_.push_back('\0');
    }
    // The decoder is emplaced only once payload_ holds every field, so it sees the whole message;
    // the optional lets it be built after the members are initialised.
    decoder_.emplace(payload_);
    // Moves the decoder past the id, so codec functions start at the first field, as they would
    // after message dispatch.
    decoder_->skip();
  }
  // Hands out the one decoder by reference, so a test's later done() check sees the position the
  // codec left.
  wire::Decoder& in() { return *decoder_; }

 private:
  std::string payload_;
  std::optional<wire::Decoder> decoder_;
};

// Only some fields are checked, but the decoder must still read every field in version 176 order.
// Otherwise longName and timeZoneId, deep in the list, would come from the wrong slots.
TEST(ContractDataFixture, ReadsTheContractLongNameAndZone) {
  Message m(wire::in::CONTRACT_DATA,
            {"7", "AAPL", "STK", "", "0", "", "SMART", "USD", "AAPL", "NMS", "NMS", "265598", "0.01", "",
             "ACTIVETIM,AD,ADJUST", "SMART,NASDAQ,ARCA", "1", "0", "APPLE INC", "NASDAQ", "", "Technology",
             "Computers", "Computers", "US/Eastern", "20240105:0400-20240105:2000", "20240105:0930-20240105:1600",
             "", "", "1", "ISIN", "US0378331005", "1", "", "", "26,26", "", "COMMON", "0.0001", "0.0001", "100"});
  const auto data = contracts::decode_contract_data(m.in());
  EXPECT_EQ(data.reqId, 7);
  const auto& c = data.details.contract;
  EXPECT_EQ(c.conId, 265598);
  EXPECT_EQ(c.symbol, "AAPL");
  EXPECT_EQ(c.secType, "STK");
  EXPECT_EQ(c.exchange, "SMART");
  EXPECT_EQ(c.primaryExchange, "NASDAQ");
  EXPECT_EQ(c.currency, "USD");
  EXPECT_EQ(c.localSymbol, "AAPL");
  EXPECT_EQ(c.tradingClass, "NMS");
  EXPECT_EQ(data.details.longName, "APPLE INC");
  EXPECT_EQ(data.details.timeZoneId, "US/Eastern");
}

TEST(ContractDataFixture, OptionExpiryAndEscapedName) {
  Message m(wire::in::CONTRACT_DATA,
            {"8", "SPY", "OPT", "20240119 16:15 US/Central", "470", "C", "SMART", "USD", "SPY   240119C00470000",
             "SPY", "SPY", "654321", "0.01", "100", "LMT", "SMART,CBOE", "1", "756733",
             "Soci\\u00e9t\\u00e9 \\u20ac fund", "", "202401", "", "", "", "US/Central", "", "", "", "", "0", "1",
             "SPY", "STK", "32", "20240119", "", "1", "1", "1"});
  const auto data = contracts::decode_contract_data(m.in());
  EXPECT_EQ(data.details.contract.lastTradeDateOrContractMonth, "20240119");
  EXPECT_EQ(data.details.contract.strike, 470.0);
  EXPECT_EQ(data.details.contract.right, "C");
  EXPECT_EQ(data.details.contract.multiplier, "100");
  EXPECT_EQ(data.details.longName, "Soci\xc3\xa9t\xc3\xa9 \xe2\x82\xac fund");
}

// After reqId 3 and the match count 2, each match has conId, symbol, secType, primaryExchange,
// currency, a derivative count and that many types, then description and issuer id. The first
// match lists two derivative types and the second none. done() proves both counts were honoured
// and nothing is left over.
TEST(SymbolSamplesFixture, ReadsEveryMatchPastItsDerivatives) {
  Message m(wire::in::SYMBOL_SAMPLES,
            {"3", "2", "72063691", "BRK B", "STK", "NYSE", "USD", "2", "OPT", "WAR", "BERKSHIRE HATHAWAY INC-CL B", "",
             "1234", "BRK", "STK", "LSE", "GBP", "0", "", ""});
  const auto samples = contracts::decode_symbol_samples(m.in());
  EXPECT_EQ(samples.reqId, 3);
  ASSERT_EQ(samples.matches.size(), 2u);
  EXPECT_EQ(samples.matches[0].contract.symbol, "BRK B");
  EXPECT_EQ(samples.matches[0].contract.conId, 72063691);
  EXPECT_EQ(samples.matches[0].contract.primaryExchange, "NYSE");
  EXPECT_EQ(samples.matches[1].contract.symbol, "BRK");
  EXPECT_EQ(samples.matches[1].contract.currency, "GBP");
  EXPECT_TRUE(m.in().done());
}

// An OPEN_ORDER at version 176 up to the order state, with the optional blocks
// a case switches on, then the tail the client does not read.
std::vector<std::string> open_order_fields(bool delta_neutral, bool combo_leg, bool scale, bool hedge, bool algo) {
  // Each optional block is a different number of fields when on than when off. A decoder that
  // misjudges any block shifts every later field, which the trailingPercent and status checks
  // would catch.
  std::vector<std::string> f = {
      "12", "265598", "AAPL", "STK", "", "0", "", "", "SMART", "USD", "AAPL", "NMS",  // id, contract
      "SELL", "100", "LMT", "165.51", "0", "DAY", "OCA_1", "DU123",                  // action .. account
      "", "0", "", "1", "987654", "0", "0", "0", "", "",                            // openClose .. shares allocation
      "", "", "", "", "", "",                                                       // FA x4, modelCode, goodTillDate
      "", "", "", "0", "", "-1", "0",                                               // rule80A .. auctionStrategy
      "", "", "", "", "",                                                           // starting price .. range upper
      "", "0", "0", "0", "", "1", "0", "0", "",                                     // displaySize .. nbboPriceCap
      "11", "0",                                                                    // parentId, triggerMethod
      "", "0"};                                                                     // volatility, volatilityType
  // On, the block is ten fields; off, it is two empty ones. The decoder has to tell them apart
  // from the leading value alone.
  if (delta_neutral) {
    f.insert(f.end(), {"None", "", "0", "", "", "", "", "0", "0", ""});
  } else {
    f.insert(f.end(), {"", ""});
  }
  // 2.5 sits between the delta-neutral and combo blocks, so a wrong length for the delta-neutral
  // block shows up as a wrong trailingPercent.
  f.insert(f.end(), {"0", "0", "", "2.5", "", ""});  // continuousUpdate .. basisPointsType; trailingPercent 2.5
  f.push_back("");                                   // comboLegsDescription
  // On, one combo leg follows its count of 1, then a second count of 1 with one value. Off, both
  // counts are zero and nothing follows them.
  if (combo_leg) {
    f.insert(f.end(), {"1", "111", "1", "BUY", "SMART", "0", "0", "", "-1", "1", "1.5"});
  } else {
    f.insert(f.end(), {"0", "0"});
  }
  f.insert(f.end(), {"0", "", ""});  // smart combo routing count, scale init, subs
  // On, the block is eight scale values; off, it is a single empty field.
  if (scale) {
    f.insert(f.end(), {"0.1", "0.05", "2", "0.2", "1", "0", "0", "0"});
  } else {
    f.push_back("");
  }
  // An empty hedge type is followed by no parameter; a set type "D" carries one.
  if (hedge) {
    f.insert(f.end(), {"D", "0.5"});
  } else {
    f.push_back("");
  }
  f.insert(f.end(), {"0", "", "IB", "0", "0"});  // optOutSmartRouting, clearing x2, notHeld, no delta-neutral contract
  // A named algo is followed by a parameter count and that many tag/value pairs. An empty strategy
  // has no count after it.
  if (algo) {
    f.insert(f.end(), {"Adaptive", "1", "adaptivePriority", "Normal"});
  } else {
    f.push_back("");
  }
  f.insert(f.end(), {"0", "0", "PreSubmitted"});  // solicited, whatIf, status
  // These fields are never read. The test does not call done(), so leaving them unconsumed is
  // expected.
  f.insert(f.end(), {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "0", "0", "0", "None"});  // the tail
  return f;
}

// The flags choose which optional blocks open_order_fields switches on; name is used only for the
// test's name.
struct OpenOrderCase {
  const char* name;
  bool delta_neutral, combo_leg, scale, hedge, algo;
};

class OpenOrderFixture : public ::testing::TestWithParam<OpenOrderCase> {};

// Every case expects the same values, so each block layout is judged only by whether the fields
// after it still land right.
TEST_P(OpenOrderFixture, ReadsTheOrderAndWalksToItsStatus) {
  const auto c = GetParam();
  Message m(wire::in::OPEN_ORDER, open_order_fields(c.delta_neutral, c.combo_leg, c.scale, c.hedge, c.algo));
  const auto open = orders::decode_open_order(m.in());
  EXPECT_EQ(open.order.orderId, 12);
  EXPECT_EQ(open.contract.symbol, "AAPL");
  EXPECT_EQ(open.contract.conId, 265598);
  EXPECT_EQ(open.order.action, "SELL");
  EXPECT_EQ(open.order.totalQuantity, 100.0);
  EXPECT_EQ(open.order.orderType, "LMT");
  EXPECT_EQ(open.order.lmtPrice, 165.51);
  EXPECT_EQ(open.order.auxPrice, 0.0);
  EXPECT_EQ(open.order.tif, "DAY");
  EXPECT_EQ(open.order.ocaGroup, "OCA_1");
  EXPECT_EQ(open.order.account, "DU123");
  // clientId, permId and ocaType come from the middle of the list, past the block of empty FA
  // fields.
  EXPECT_EQ(open.order.clientId, 1);
  EXPECT_EQ(open.order.permId, 987654);
  EXPECT_EQ(open.order.ocaType, 1);
  EXPECT_EQ(open.order.parentId, 11);
  EXPECT_EQ(open.order.trailingPercent, 2.5);
  EXPECT_EQ(open.status, "PreSubmitted");
}

// The name generator gives each case a readable suffix such as ".../DeltaNeutral"; gtest requires
// these names to be alphanumeric, which all of them are.
INSTANTIATE_TEST_SUITE_P(Blocks, OpenOrderFixture,
                         ::testing::Values(OpenOrderCase{"Plain", false, false, false, false, false},
                                           OpenOrderCase{"DeltaNeutral", true, false, false, false, false},
                                           OpenOrderCase{"ComboLeg", false, true, false, false, false},
                                           OpenOrderCase{"Scale", false, false, true, false, false},
                                           OpenOrderCase{"Hedge", false, false, false, true, false},
                                           OpenOrderCase{"Algo", false, false, false, false, true},
                                           OpenOrderCase{"All", true, true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields are orderId, status, filled, remaining, avgFillPrice, permId, parentId, a price not
// checked here, clientId, and two trailing fields. Values like 150.255 must survive as doubles.
TEST(OrderStatusFixture, ReadsDecimalSizesAndIds) {
  Message m(wire::in::ORDER_STATUS, {"12", "Filled", "100", "0", "150.255", "987654", "11", "150.3", "1", "", "0"});
  const auto s = orders::decode_order_status(m.in());
  EXPECT_EQ(s.orderId, 12);
  EXPECT_EQ(s.status.status, "Filled");
  EXPECT_EQ(s.status.filled, 100.0);
  EXPECT_EQ(s.status.remaining, 0.0);
  EXPECT_EQ(s.status.avgFillPrice, 150.255);
  EXPECT_EQ(s.permId, 987654);
  EXPECT_EQ(s.parentId, 11);
  EXPECT_EQ(s.clientId, 1);
}

// A leading field 3 comes before the account; then come the option's contract fields, then a
// fractional, negative position and its average cost.
TEST(PositionFixture, ReadsAccountContractSizeAndCost) {
  Message m(wire::in::POSITION,
            {"3", "DU123", "654321", "SPY", "OPT", "20240119", "470", "C", "100", "SMART", "USD",
             "SPY   240119C00470000", "SPY", "-2.5", "312.75"});
  const auto p = account::decode_position(m.in());
  EXPECT_EQ(p.account, "DU123");
  EXPECT_EQ(p.contract.symbol, "SPY");
  EXPECT_EQ(p.contract.strike, 470.0);
  EXPECT_EQ(p.contract.multiplier, "100");
  EXPECT_EQ(p.contract.tradingClass, "SPY");
  EXPECT_EQ(p.position, -2.5);
  EXPECT_EQ(p.avgCost, 312.75);
}

// The value is expected as the text "0.00". Parsing it to a double would lose the trailing zeros.
TEST(AccountSummaryFixture, KeepsValueAsText) {
  Message m(wire::in::ACCOUNT_SUMMARY, {"1", "4", "DU123", "RealizedPnL", "0.00", "BASE"});
  const auto s = account::decode_account_summary(m.in());
  EXPECT_EQ(s.reqId, 4);
  EXPECT_EQ(s.row.account, "DU123");
  EXPECT_EQ(s.row.tag, "RealizedPnL");
  EXPECT_EQ(s.row.value, "0.00");
  EXPECT_EQ(s.row.currency, "BASE");
}

// After reqId and the two range dates comes the bar count 2, then eight fields per bar: date,
// open, high, low, close, volume and two more. That is 4 + 2×8 = 20 fields, and done() proves all
// were read. The bar date is kept verbatim, zone included.
TEST(HistoricalDataFixture, ReadsEveryBar) {
  Message m(wire::in::HISTORICAL_DATA,
            {"6", "20240101  00:00:00", "20240105  16:00:00", "2",
             "20240105 09:30:00 US/Eastern", "150", "151.5", "149.25", "150.75", "12000", "150.2", "55",
             "20240105 10:00:00 US/Eastern", "150.75", "152", "150.5", "151.9", "8000.5", "151.1", "40"});
  const auto h = historical::decode_historical_data(m.in());
  EXPECT_EQ(h.reqId, 6);
  ASSERT_EQ(h.bars.size(), 2u);
  EXPECT_EQ(h.bars[0].date, "20240105 09:30:00 US/Eastern");
  EXPECT_EQ(h.bars[0].open, 150.0);
  EXPECT_EQ(h.bars[0].high, 151.5);
  EXPECT_EQ(h.bars[0].low, 149.25);
  EXPECT_EQ(h.bars[0].close, 150.75);
  EXPECT_EQ(h.bars[0].volume, 12000.0);
  EXPECT_EQ(h.bars[1].volume, 8000.5);
  EXPECT_TRUE(m.in().done());
}

// The report is expected back byte for byte, angle brackets included.
TEST(FundamentalDataFixture, ReadsTheReport) {
  Message m(wire::in::FUNDAMENTAL_DATA, {"1", "8", "<ReportSnapshot><CoID>AAPL</CoID></ReportSnapshot>"});
  const auto f = fundamentals::decode_fundamental_data(m.in());
  EXPECT_EQ(f.reqId, 8);
  EXPECT_EQ(f.report, "<ReportSnapshot><CoID>AAPL</CoID></ReportSnapshot>");
}

TEST(ErrorFixture, ReadsIdCodeAndUnescapedText) {
  Message m(wire::in::ERR_MSG, {"2", "12", "201", "Order rejected - reason:Pr\\u00fcfung \\ud83d\\ude00", ""});
  const auto e = session::decode_error(m.in());
  EXPECT_EQ(e.id, 12);
  EXPECT_EQ(e.code, 201);
  EXPECT_EQ(e.text, "Order rejected - reason:Pr\xc3\xbc" "fung \xf0\x9f\x98\x80");
}

// is_notice is checked only against these listed codes: each code in the first list must count as
// a notice and each in the second must not. The code is streamed into the failure message.
TEST(NoticeCodes, StatusLinesAreNoticesAndRequestErrorsAreNot) {
  for (int code : {2104, 2106, 2107, 2108, 2158, 2119, 10167, 1102})
    EXPECT_TRUE(session::is_notice(code)) << code;
  for (int code : {200, 162, 366, 430, 326, 201, 202, 321, 502})
    EXPECT_FALSE(session::is_notice(code)) << code;
}

// field is a pointer to a LiveQuote member, so one test body can check whichever field a tick
// should fill.
struct TickCase {
  const char* name;
  int message;  // TICK_PRICE or TICK_SIZE
  int tickType;
  std::string value;
  double broker::LiveQuote::*field;
  double expected;
};

class TickFixture : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickFixture, LiveAndDelayedTicksFillTheSameField) {
  const auto& c = GetParam();
  // Every tick starts with 6 and ticker id 5, then the tick type and value.
  std::vector<std::string> fields = {"6", "5", std::to_string(c.tickType), c.value};
  // Price ticks carry two more fields, here "100" and "0"; size ticks end at the value.
  if (c.message == wire::in::TICK_PRICE) fields.insert(fields.end(), {"100", "0"});
  Message m(c.message, fields);
  // Both decoders must return the same type for this conditional to compile, and apply_tick takes
  // that type's tickType and value.
  const auto tick = c.message == wire::in::TICK_PRICE ? market_data::decode_tick_price(m.in())
                                                      : market_data::decode_tick_size(m.in());
  EXPECT_EQ(tick.tickerId, 5);
  broker::LiveQuote quote;
  // Live and delayed tick types must land on the same field: for example 1 and 66 both set bid,
  // and 8 and 74 both set volume.
  market_data::apply_tick(quote, tick.tickType, tick.value);
  EXPECT_EQ(quote.*(c.field), c.expected);
  // Every other field stays unknown.
  for (auto other : {&broker::LiveQuote::bid, &broker::LiveQuote::ask, &broker::LiveQuote::last,
                     &broker::LiveQuote::close, &broker::LiveQuote::volume})
    if (other != c.field) {
      // A default LiveQuote must hold NaN in every field, so an untouched NaN proves this tick
      // wrote nowhere else.
      EXPECT_TRUE(std::isnan(quote.*other));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, TickFixture,
    ::testing::Values(TickCase{"Bid", 1, 1, "149.5", &broker::LiveQuote::bid, 149.5},
                      TickCase{"DelayedBid", 1, 66, "149.5", &broker::LiveQuote::bid, 149.5},
                      TickCase{"Ask", 1, 2, "149.7", &broker::LiveQuote::ask, 149.7},
                      TickCase{"DelayedAsk", 1, 67, "149.7", &broker::LiveQuote::ask, 149.7},
                      TickCase{"Last", 1, 4, "149.6", &broker::LiveQuote::last, 149.6},
                      TickCase{"DelayedLast", 1, 68, "149.6", &broker::LiveQuote::last, 149.6},
                      TickCase{"Close", 1, 9, "148", &broker::LiveQuote::close, 148.0},
                      TickCase{"DelayedClose", 1, 75, "148", &broker::LiveQuote::close, 148.0},
                      TickCase{"Volume", 2, 8, "1234567", &broker::LiveQuote::volume, 1234567.0},
                      TickCase{"DelayedVolume", 2, 74, "1234567", &broker::LiveQuote::volume, 1234567.0},
                      TickCase{"FractionalVolume", 2, 8, "0.5", &broker::LiveQuote::volume, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// Bid is set to 10 first, so NaN afterwards proves the -1 price cleared the field to unknown
// rather than leaving 10 or storing -1.
TEST(TickFixture, NoQuoteOnASideIsUnknownNotMinusOne) {
  Message m(wire::in::TICK_PRICE, {"6", "5", "1", "-1", "0", "0"});
  broker::LiveQuote quote;
  quote.bid = 10;
  const auto tick = market_data::decode_tick_price(m.in());
  market_data::apply_tick(quote, tick.tickType, tick.value);
  EXPECT_TRUE(std::isnan(quote.bid));
}

// handler_for gives a non-null handler for each id the client decodes; the id is streamed into any
// failure.
TEST(DecoderTable, EveryMessageTheClientNeedsHasOneHandler) {
  for (int id : {wire::in::TICK_PRICE, wire::in::TICK_SIZE, wire::in::ORDER_STATUS, wire::in::ERR_MSG,
                 wire::in::OPEN_ORDER, wire::in::NEXT_VALID_ID, wire::in::CONTRACT_DATA, wire::in::MANAGED_ACCTS,
                 wire::in::HISTORICAL_DATA, wire::in::SCANNER_DATA, wire::in::FUNDAMENTAL_DATA,
                 wire::in::CONTRACT_DATA_END, wire::in::OPEN_ORDER_END, wire::in::POSITION, wire::in::POSITION_END,
                 wire::in::ACCOUNT_SUMMARY, wire::in::ACCOUNT_SUMMARY_END, wire::in::SYMBOL_SAMPLES})
    EXPECT_NE(handler_for(id), nullptr) << id;
  // Messages the client has no use for are skipped, not misread.
  EXPECT_EQ(handler_for(wire::in::TICK_GENERIC), nullptr);
  // A null handler here means these ids are skipped whole.
  EXPECT_EQ(handler_for(wire::in::HISTORICAL_SCHEDULE), nullptr);
}

}  // namespace
}  // namespace tws::testing
