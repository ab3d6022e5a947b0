// Every request the client sends, field by field as TWS reads it at version 176.
#include <gtest/gtest.h>

#include "fake_tws.hpp"
#include "twsclient/client/account/account_codec.hpp"
#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/client/fundamentals/fundamentals_codec.hpp"
#include "twsclient/client/historical/historical_codec.hpp"
#include "twsclient/client/market_data/market_data_codec.hpp"
#include "twsclient/client/orders/order_codec.hpp"
#include "twsclient/client/scanner/scanner_codec.hpp"
#include "twsclient/client/session_codec.hpp"

namespace tws::testing {
namespace {

// The contract has a conId and primaryExchange, while strike stays at its default; the expected
// fields show that default written as "0".
broker::Contract aapl() {
  broker::Contract c;
  c.conId = 265598;
  c.symbol = "AAPL";
  c.secType = "STK";
  c.exchange = "SMART";
  c.primaryExchange = "NASDAQ";
  c.currency = "USD";
  return c;
}

// The option has no conId, and the contract-details request writes that unset conId as "0".
broker::Contract spy_call() {
  broker::Contract c;
  c.symbol = "SPY";
  c.secType = "OPT";
  c.lastTradeDateOrContractMonth = "20240119";
  c.strike = 470;
  c.right = "C";
  c.multiplier = "100";
  c.exchange = "SMART";
  c.currency = "USD";
  return c;
}

// message is an already built Encoder, so each encode call runs while the parameter list is being
// built, before any test body. A throw there fails the whole suite's instantiation.
struct EncoderCase {
  const char* name;
  wire::Encoder message;
  Fields expected;
};

class EncoderFixture : public ::testing::TestWithParam<EncoderCase> {};

// split_fields is expected to cut the payload at each NUL, so this comparison checks both the
// field count and each field's text.
TEST_P(EncoderFixture, SendsExactlyTheseFields) {
  const auto& c = GetParam();
  EXPECT_EQ(split_fields(c.message.payload()), c.expected);
  // Every field, the last included, ends with NUL.
  ASSERT_FALSE(c.message.payload().empty());
  EXPECT_EQ(c.message.payload().back(), '\0');
}

// Only duration, bar size and what-to-show are set; the historical expectations below show how the
// other BarRequest defaults encode.
broker::BarRequest thirty_minute_bars() {
  broker::BarRequest r;
  r.durationStr = "30 D";
  r.barSizeSetting = "30 mins";
  r.whatToShow = "ADJUSTED_LAST";
  return r;
}

// Three fields are set; every other scanner field is expected as an empty field.
broker::ScannerSubscription gainers() {
  broker::ScannerSubscription s;
  s.instrument = "STK";
  s.locationCode = "STK.US.MAJOR";
  s.scanCode = "TOP_PERC_GAIN";
  return s;
}

// Each list starts with the message id, then a version where the request has one. For example,
// positions is {"61", "1"}. Historical bars have no version field, so 20 is followed directly by
// reqId 6, and they write the bar size before the duration. Scanner filters are joined as
// tag=value, each followed by ';', and no filters give one empty field.
INSTANTIATE_TEST_SUITE_P(
    Requests, EncoderFixture,
    ::testing::Values(
        EncoderCase{"StartApi", session::encode_start_api(1), {"71", "2", "1", ""}},
        EncoderCase{"Positions", account::encode_positions_request(), {"61", "1"}},
        EncoderCase{"OpenOrders", orders::encode_open_orders_request(), {"5", "1"}},
        EncoderCase{"DelayedDataWhereNotLive", market_data::encode_market_data_type(3), {"59", "1", "3"}},
        EncoderCase{"ContractDetailsOfAnOption",
                    contracts::encode_contract_details_request(7, spy_call()),
                    {"9", "8", "7", "0", "SPY", "OPT", "20240119", "470", "C", "100", "SMART", "", "USD", "", "", "0",
                     "", "", ""}},
        EncoderCase{"MatchingSymbols", contracts::encode_matching_symbols_request(3, "BRK B"), {"81", "3", "BRK B"}},
        EncoderCase{"AccountSummary",
                    account::encode_account_summary_request(4, "All", "NetLiquidation,$LEDGER"),
                    {"62", "1", "4", "All", "NetLiquidation,$LEDGER"}},
        EncoderCase{"CancelAccountSummary", account::encode_cancel_account_summary(4), {"63", "1", "4"}},
        EncoderCase{"CancelOrderWithEmptyManualCancelTime", orders::encode_cancel_order(12), {"4", "1", "12", ""}},
        EncoderCase{"MarketData",
                    market_data::encode_market_data_request(5, aapl()),
                    {"1", "11", "5", "265598", "AAPL", "STK", "", "0", "", "", "SMART", "NASDAQ", "USD", "", "", "0",
                     "", "0", "0", ""}},
        EncoderCase{"CancelMarketData", market_data::encode_cancel_market_data(5), {"2", "2", "5"}},
        EncoderCase{"HistoricalBars",
                    historical::encode_historical_request(6, aapl(), thirty_minute_bars()),
                    {"20", "6", "265598", "AAPL", "STK", "", "0", "", "", "SMART", "NASDAQ", "USD", "", "", "0", "",
                     "30 mins", "30 D", "1", "ADJUSTED_LAST", "1", "0", ""}},
        EncoderCase{"HistoricalBarsWithoutDurationOrSize",
                    historical::encode_historical_request(6, aapl(), broker::BarRequest{}),
                    {"20", "6", "265598", "AAPL", "STK", "", "0", "", "", "SMART", "NASDAQ", "USD", "", "", "0", "",
                     "", "", "1", "", "1", "0", ""}},
        EncoderCase{"CancelHistorical", historical::encode_cancel_historical(6), {"25", "1", "6"}},
        EncoderCase{"FundamentalReport",
                    fundamentals::encode_fundamental_request(8, aapl(), "ReportSnapshot"),
                    {"52", "2", "8", "265598", "AAPL", "STK", "SMART", "NASDAQ", "USD", "", "ReportSnapshot", ""}},
        EncoderCase{"CancelFundamental", fundamentals::encode_cancel_fundamental(8), {"53", "1", "8"}},
        EncoderCase{"ScannerWithFilters",
                    scanner::encode_scanner_subscription(9, gainers(),
                                                         {{"priceAbove", "5"}, {"avgVolumeAbove", "1000000"}}),
                    {"22", "9", "-1", "STK", "STK.US.MAJOR", "TOP_PERC_GAIN", "", "", "", "", "", "", "", "", "",
                     "", "", "", "", "0", "", "", "", "priceAbove=5;avgVolumeAbove=1000000;", ""}},
        EncoderCase{"ScannerWithoutFilters",
                    scanner::encode_scanner_subscription(9, gainers(), {}),
                    {"22", "9", "-1", "STK", "STK.US.MAJOR", "TOP_PERC_GAIN", "", "", "", "", "", "", "", "", "",
                     "", "", "", "", "0", "", "", "", "", ""}},
        EncoderCase{"CancelScanner", scanner::encode_cancel_scanner_subscription(9), {"23", "1", "9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The broker API's defaults for every order field the agent leaves alone, after
// the fields a case sets (kept in order as version 176 reads them).
Fields place_order_fields(const std::string& id, const Fields& contract, const std::string& action,
                          const std::string& quantity, const std::string& type, const std::string& limit,
                          const std::string& aux, const std::string& ocaGroup, const std::string& transmit,
                          const std::string& parentId, const std::string& ocaType, const std::string& trailingPercent) {
  // A place order starts with message id 3 and the order id, with no version field, then the
  // contract fields passed in.
  Fields f = {"3", id};
  f.insert(f.end(), contract.begin(), contract.end());
  // Only the parameters vary between cases. Every other value is the default the encoder must
  // write, and its position must match version 176 exactly, because TWS reads by position.
  const Fields rest = {
      "", "",                                   // secIdType, secId
      action, quantity, type, limit, aux,
      "",                                       // tif
      ocaGroup,
      "",                                       // account
      "", "0", "",                              // openClose, origin, orderRef
      transmit, parentId,
      "0", "0", "0", "0", "0", "0",             // blockOrder .. hidden
      "",                                       // retired shares allocation
      "0", "", "",                              // discretionaryAmt, goodAfterTime, goodTillDate
      "", "", "", "",                           // FA group, method, percentage, profile
      "",                                       // modelCode
      "0", "", "-1",                            // shortSaleSlot, designatedLocation, exemptCode
      ocaType,
      "", "", "0", "", "",                      // rule80A, settlingFirm, allOrNone, minQty, percentOffset
      "0", "0", "",                             // eTradeOnly, firmQuoteOnly, nbboPriceCap
      "0", "", "", "", "", "",                  // auctionStrategy .. stockRangeUpper
      "0",                                      // overridePercentageConstraints
      "", "", "", "",                           // volatility, volatilityType, deltaNeutral type, aux price
      "0", "",                                  // continuousUpdate, referencePriceType
      "", trailingPercent,                      // trailStopPrice, trailingPercent
      "", "", "",                               // scale init, subs, increment
      "", "", "",                               // scaleTable, activeStartTime, activeStopTime
      "", "0", "", "", "0",                     // hedgeType, optOutSmartRouting, clearing x2, notHeld
      "0", "", "",                              // delta-neutral contract, algoStrategy, algoId
      "0", "", "0", "0", "0",                   // whatIf, miscOptions, solicited, randomize x2
      "0",                                      // conditions
      "", "", "", "", "", "", "0",              // adjusted order fields
      "", "", "", "",                           // extOperator, soft dollar tier x2, cashQty
      "", "", "", "",                           // MiFID II fields
      "0", "0", "0",                            // dontUseAutoPriceForHedge, isOmsContainer, discretionaryUpToLimitPrice
      "", "", "",                               // usePriceMgmtAlgo, duration, postToAts
      "0", "", "",                              // autoCancelParent, advancedErrorOverride, manualOrderTime
  };
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

// These are the contract fields of a placed order for aapl(): conId, symbol, secType, expiry,
// strike "0", right, multiplier, exchange, primaryExchange, currency, localSymbol and
// tradingClass.
const Fields kAaplFields = {"265598", "AAPL", "STK", "", "0", "", "", "SMART", "NASDAQ", "USD", "", ""};

// The helper sets only action, quantity and type, so every other Order field keeps its default.
broker::Order order(const std::string& action, double quantity, const std::string& type) {
  broker::Order o;
  o.action = action;
  o.totalQuantity = quantity;
  o.orderType = type;
  return o;
}

// The defaults are transmit "1", parentId "0" and ocaType "0". Unset limit and aux prices are
// empty fields rather than "0", and quantity 100 is written "100".
TEST(PlaceOrderFixture, MarketOrderKeepsEveryDefault) {
  EXPECT_EQ(split_fields(orders::encode_place_order(11, aapl(), order("BUY", 100, "MKT")).payload()),
            place_order_fields("11", kAaplFields, "BUY", "100", "MKT", "", "", "", "1", "0", "0", ""));
}

// transmit false is written "0", quantity 0.5 is written "0.5", and the OCA group, type and parent
// id fill their own slots.
TEST(PlaceOrderFixture, HeldLimitLegOfAnOcaGroup) {
  auto o = order("SELL", 0.5, "LMT");
  o.lmtPrice = 165.51;
  o.ocaGroup = "OCA_1704465000";
  o.ocaType = 1;
  o.parentId = 11;
  o.transmit = false;
  EXPECT_EQ(split_fields(orders::encode_place_order(12, aapl(), o).payload()),
            place_order_fields("12", kAaplFields, "SELL", "0.5", "LMT", "165.51", "", "OCA_1704465000", "0", "11", "1", ""));
}

// The stop-limit order puts lmtPrice 100 in the limit slot and auxPrice 99.5 in the aux slot. The
// trailing order's percent 2 is written "2", with no trailing zeros.
TEST(PlaceOrderFixture, StopLimitAndTrailingPercent) {
  auto stop_limit = order("BUY", 10, "STP LMT");
  stop_limit.auxPrice = 99.5;
  stop_limit.lmtPrice = 100;
  EXPECT_EQ(split_fields(orders::encode_place_order(13, aapl(), stop_limit).payload()),
            place_order_fields("13", kAaplFields, "BUY", "10", "STP LMT", "100", "99.5", "", "1", "0", "0", ""));
  auto trail = order("SELL", 10, "TRAIL");
  trail.trailingPercent = 2;
  EXPECT_EQ(split_fields(orders::encode_place_order(14, aapl(), trail).payload()),
            place_order_fields("14", kAaplFields, "SELL", "10", "TRAIL", "", "", "", "1", "0", "0", "2"));
}

// The IBKRATS exchange adds exactly one field after the usual list: an empty one, which the test
// name takes for the minimum trade quantity.
TEST(PlaceOrderFixture, AtsVenueReadsAMinimumTradeQuantity) {
  auto ats = aapl();
  ats.exchange = "IBKRATS";
  auto fields = split_fields(orders::encode_place_order(15, ats, order("BUY", 1, "LMT")).payload());
  auto expected = place_order_fields("15", {"265598", "AAPL", "STK", "", "0", "", "", "IBKRATS", "NASDAQ", "USD", "", ""},
                                     "BUY", "1", "LMT", "", "", "", "1", "0", "0", "");
  expected.push_back("");
  EXPECT_EQ(fields, expected);
}

// A NUL inside a field would split it into extra fields on the wire, and ';' or '=' inside a
// filter tag or value would change the tag=value; list. Each such input must throw WireError,
// while an ordinary decimal such as 5.5 passes.
TEST(RefusedText, NulOrFilterSeparatorsNeverReachTheWire) {
  auto poisoned = aapl();
  poisoned.symbol = std::string("AAPL\0" "1", 6);
  EXPECT_THROW(orders::encode_place_order(1, poisoned, order("BUY", 1, "MKT")), wire::WireError);
  EXPECT_THROW(contracts::encode_matching_symbols_request(1, std::string("A\0B", 3)), wire::WireError);
  EXPECT_THROW(scanner::encode_scanner_subscription(1, gainers(), {{"priceAbove", "5;priceBelow=1"}}), wire::WireError);
  EXPECT_THROW(scanner::encode_scanner_subscription(1, gainers(), {{"price=Above", "5"}}), wire::WireError);
  EXPECT_NO_THROW(scanner::encode_scanner_subscription(1, gainers(), {{"priceAbove", "5.5"}}));
}

// The greeting is "API\0", then the 4-byte big-endian length 9, then the 9 characters "v176..176":
// 4 + 4 + 9 = 17 bytes. The explicit length keeps the embedded NULs in the string.
TEST(Greeting, OffersOnlyVersion176) {
  EXPECT_EQ(session::greeting_bytes(), std::string("API\0\0\0\0\x09v176..176", 17));
}

}  // namespace
}  // namespace tws::testing
