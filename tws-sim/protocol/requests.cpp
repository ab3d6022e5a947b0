/*
 * Turns one client message payload into a typed Request and a journal of the fields read.
 * decode_request reads the message id once to pick a name, then walks the whole payload with a
 * FieldReader from its first field. Each known id is decoded either inline or by a helper in the
 * anonymous namespace, and the contract-bearing helpers share read_contract. FieldReader is
 * sequential, so every field must be read in exact wire order, including the ones that are
 * dropped. Many fields appear only when an earlier field has a certain value, so each helper reads
 * those gates first and lets them steer the rest.
 */
#include "tws-sim/protocol/requests.hpp"

#include <boost/json/array.hpp>

#include <cmath>
#include <limits>

#include "tws-sim/protocol/field_reader.hpp"
#include "wire/message_ids.hpp"

namespace sim::protocol {

namespace out = tws::wire::out;

namespace {

// Maps the reader's kUnset sentinel to 0 for fields the simulator stores as plain numbers. Other
// numbers, such as the order prices in place_order, keep kUnset as read.
double or_zero(double v) { return v == kUnset ? 0.0 : v; }

// "tag=value;tag=value;" as the client packs a tag-value list into one field.
std::vector<std::pair<std::string, std::string>> tag_values(const std::string& packed) {
  // Example: "a=1;b;;c=" yields ("a","1"), ("b",""), ("c",""). The empty item between ";;" is
  // dropped. Only the first '=' splits an item, so "k=x=y" gives ("k","x=y"). An empty input gives
  // an empty list.
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start < packed.size()) {
    auto end = packed.find(';', start);
    // A last item with no closing ';' runs to the end of the string.
    if (end == std::string::npos) end = packed.size();
    const auto item = packed.substr(start, end - start);
    const auto eq = item.find('=');
    if (!item.empty()) {
      if (eq == std::string::npos)
        out.emplace_back(item, "");
      else
        out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    // When end is packed.size(), start passes the end and the loop stops, so a trailing ';' adds
    // no empty item.
    start = end + 1;
  }
  return out;
}

// conId, symbol, secType, expiry, strike, right, multiplier, exchange,
// primaryExchange, currency, localSymbol, tradingClass: the common run of fields.
ContractQuery read_contract(FieldReader& r) {
  ContractQuery c;
  c.conId = r.integer64("conId");
  c.symbol = r.text("symbol");
  c.secType = r.text("secType");
  c.lastTradeDateOrContractMonth = r.text("lastTradeDateOrContractMonth");
  // An unset strike is stored as 0, not as the sentinel.
  c.strike = or_zero(r.number("strike"));
  c.right = r.text("right");
  // Skipped fields must still be consumed; leaving one out would shift every later field onto the
  // wrong name.
  r.skip("multiplier");
  c.exchange = r.text("exchange");
  c.primaryExchange = r.text("primaryExchange");
  c.currency = r.text("currency");
  c.localSymbol = r.text("localSymbol");
  r.skip("tradingClass");
  return c;
}

Request contract_data(FieldReader& r) {
  // The version value is read only to advance the reader and is not checked.
  r.integer("version");
  ContractDataRequest q;
  q.reqId = r.integer("reqId");
  q.contract = read_contract(r);
  r.boolean("includeExpired");
  r.skip("secIdType");
  r.skip("secId");
  r.skip("issuerId");
  return q;
}

Request market_data(FieldReader& r) {
  r.integer("version");
  MarketDataRequest q;
  q.reqId = r.integer("reqId");
  q.contract = read_contract(r);
  // Combo legs travel only for BAG contracts, as a count followed by four fields per leg. A count
  // of zero or less reads no legs.
  if (q.contract.secType == "BAG") {
    const int legs = r.integer("comboLegCount");
    for (int i = 0; i < legs; ++i) {
      r.skip("comboLegConId");
      r.skip("comboLegRatio");
      r.skip("comboLegAction");
      r.skip("comboLegExchange");
    }
  }
  // The three delta-neutral fields follow only when this flag is true.
  if (r.boolean("hasDeltaNeutralContract")) {
    r.skip("deltaNeutralConId");
    r.skip("deltaNeutralDelta");
    r.skip("deltaNeutralPrice");
  }
  q.genericTicks = r.text("genericTickList");
  q.snapshot = r.boolean("snapshot");
  // Read and discarded, so MarketDataRequest has no regulatory-snapshot member.
  r.boolean("regulatorySnapshot");
  r.skip("mktDataOptions");
  return q;
}

Request historical_data(FieldReader& r) {
  // No version field comes first here, unlike the other request helpers.
  HistoricalDataRequest q;
  q.reqId = r.integer("reqId");
  q.contract = read_contract(r);
  r.boolean("includeExpired");
  q.bars.endDateTime = r.text("endDateTime");
  q.bars.barSizeSetting = r.text("barSizeSetting");
  q.bars.durationStr = r.text("durationStr");
  q.bars.useRTH = r.boolean("useRTH");
  q.bars.whatToShow = r.text("whatToShow");
  q.bars.formatDate = r.integer("formatDate");
  // Here the combo legs come after formatDate, not straight after the contract as in market_data.
  if (q.contract.secType == "BAG") {
    const int legs = r.integer("comboLegCount");
    for (int i = 0; i < legs; ++i) {
      r.skip("comboLegConId");
      r.skip("comboLegRatio");
      r.skip("comboLegAction");
      r.skip("comboLegExchange");
    }
  }
  q.keepUpToDate = r.boolean("keepUpToDate");
  r.skip("chartOptions");
  return q;
}

// Fundamental requests carry a shorter contract run, without expiry, strike, right, multiplier or
// tradingClass. So read_contract cannot be used, and those ContractQuery members keep their
// defaults.
Request fundamental_data(FieldReader& r) {
  r.integer("version");
  FundamentalDataRequest q;
  q.reqId = r.integer("reqId");
  q.contract.conId = r.integer64("conId");
  q.contract.symbol = r.text("symbol");
  q.contract.secType = r.text("secType");
  q.contract.exchange = r.text("exchange");
  q.contract.primaryExchange = r.text("primaryExchange");
  q.contract.currency = r.text("currency");
  q.contract.localSymbol = r.text("localSymbol");
  q.reportType = r.text("reportType");
  r.skip("fundamentalDataOptions");
  return q;
}

Request scanner(FieldReader& r) {
  ScannerRequest q;
  q.reqId = r.integer("reqId");
  // The row count arrives as a number, not an integer. Unset becomes -1, and "25" becomes 25. With
  // "2.5", trunc gives 2.0, which is not equal to 2.5, so it throws. NaN fails every comparison
  // and also throws.
  const double rows = r.number("numberOfRows");
  if (rows == kUnset) {
    q.scan.numberOfRows = -1;
  } else if (rows == std::trunc(rows) && rows >= std::numeric_limits<int>::min() &&
             rows <= std::numeric_limits<int>::max()) {
    q.scan.numberOfRows = static_cast<int>(rows);
  } else {
    // "nan", "2.5" or more rows than an int holds: no client sends such a count.
    throw tws::wire::WireError("numberOfRows is not a row count");
  }
  q.scan.instrument = r.text("instrument");
  q.scan.locationCode = r.text("locationCode");
  q.scan.scanCode = r.text("scanCode");
  // Only abovePrice, aboveVolume, the scan texts and the filter options reach ScanRequest. The
  // other bounds are read to keep the reader aligned.
  q.scan.abovePrice = or_zero(r.number("abovePrice"));
  r.number("belowPrice");
  q.scan.aboveVolume = or_zero(r.number("aboveVolume"));
  r.number("marketCapAbove");
  r.number("marketCapBelow");
  r.skip("moodyRatingAbove");
  r.skip("moodyRatingBelow");
  r.skip("spRatingAbove");
  r.skip("spRatingBelow");
  r.skip("maturityDateAbove");
  r.skip("maturityDateBelow");
  r.number("couponRateAbove");
  r.number("couponRateBelow");
  r.skip("excludeConvertible");
  r.number("averageOptionVolumeAbove");
  r.skip("scannerSettingPairs");
  r.skip("stockTypeFilter");
  // The packed filter field is split by tag_values into tag-value pairs.
  q.scan.filters = tag_values(r.text("scannerSubscriptionFilterOptions"));
  r.skip("scannerSubscriptionOptions");
  return q;
}

void read_condition(FieldReader& r) {
  // Each condition type has its own run of fields after the type and conjunction. An unrecognised
  // type leaves the reader unable to find the next field, so it throws. Type 2 is not listed and
  // throws too.
  const int type = r.integer("conditionType");
  r.skip("conjunctionConnection");
  switch (type) {
    case 1:  // price
      r.skip("isMore"), r.skip("value"), r.skip("conId"), r.skip("exchange"), r.skip("triggerMethod");
      break;
    case 3:  // time
    case 4:  // margin
      r.skip("isMore"), r.skip("value");
      break;
    case 5:  // execution
      r.skip("secType"), r.skip("exchange"), r.skip("symbol");
      break;
    case 6:  // volume
    case 7:  // percent change
      r.skip("isMore"), r.skip("value"), r.skip("conId"), r.skip("exchange");
      break;
    default:
      throw tws::wire::WireError("unknown order condition type " + std::to_string(type));
  }
}

Request place_order(FieldReader& r) {
  PlaceOrderRequest q;
  auto& t = q.ticket;
  // The order id is kept both on the request and on the ticket.
  q.orderId = t.orderId = r.integer("orderId");
  q.contract = read_contract(r);
  r.skip("secIdType");
  r.skip("secId");
  t.action = r.text("action");
  // Quantity and prices are stored as read, so an unset field reaches the ticket as kUnset rather
  // than 0.
  t.totalQuantity = r.number("totalQuantity");
  t.orderType = r.text("orderType");
  t.lmtPrice = r.number("lmtPrice");
  t.auxPrice = r.number("auxPrice");
  t.tif = r.text("tif");
  t.ocaGroup = r.text("ocaGroup");
  t.account = r.text("account");
  r.skip("openClose");
  r.skip("origin");
  r.skip("orderRef");
  t.transmit = r.boolean("transmit");
  t.parentId = r.integer("parentId");
  r.skip("blockOrder");
  r.skip("sweepToFill");
  r.skip("displaySize");
  r.skip("triggerMethod");
  t.outsideRth = r.boolean("outsideRth");
  r.skip("hidden");
  // For BAG contracts, three counted runs follow: legs with eight fields each, per-leg prices, and
  // routing tag-value pairs.
  if (q.contract.secType == "BAG") {
    const int legs = r.integer("comboLegCount");
    for (int i = 0; i < legs; ++i) {
      r.skip("comboLegConId"), r.skip("comboLegRatio"), r.skip("comboLegAction"), r.skip("comboLegExchange");
      r.skip("comboLegOpenClose"), r.skip("comboLegShortSaleSlot"), r.skip("comboLegDesignatedLocation");
      r.skip("comboLegExemptCode");
    }
    const int prices = r.integer("orderComboLegCount");
    for (int i = 0; i < prices; ++i) r.skip("orderComboLegPrice");
    const int params = r.integer("smartComboRoutingParamsCount");
    for (int i = 0; i < params; ++i) r.skip("smartComboRoutingParamTag"), r.skip("smartComboRoutingParamValue");
  }
  r.skip("sharesAllocation");
  r.number("discretionaryAmt");
  r.skip("goodAfterTime");
  r.skip("goodTillDate");
  r.skip("faGroup");
  r.skip("faMethod");
  r.skip("faPercentage");
  r.skip("faProfile");
  r.skip("modelCode");
  r.skip("shortSaleSlot");
  r.skip("designatedLocation");
  r.skip("exemptCode");
  t.ocaType = r.integer("ocaType");
  r.skip("rule80A");
  r.skip("settlingFirm");
  r.boolean("allOrNone");
  r.skip("minQty");
  r.number("percentOffset");
  r.boolean("eTradeOnly");
  r.boolean("firmQuoteOnly");
  r.number("nbboPriceCap");
  r.skip("auctionStrategy");
  r.number("startingPrice");
  r.number("stockRefPrice");
  r.number("delta");
  r.number("stockRangeLower");
  r.number("stockRangeUpper");
  r.boolean("overridePercentageConstraints");
  r.number("volatility");
  r.skip("volatilityType");
  // The aux price is always present. The eight delta-neutral detail fields follow only when the
  // order type text is non-empty.
  const std::string deltaNeutralOrderType = r.text("deltaNeutralOrderType");
  r.number("deltaNeutralAuxPrice");
  if (!deltaNeutralOrderType.empty()) {
    r.skip("deltaNeutralConId"), r.skip("deltaNeutralSettlingFirm"), r.skip("deltaNeutralClearingAccount");
    r.skip("deltaNeutralClearingIntent"), r.skip("deltaNeutralOpenClose"), r.skip("deltaNeutralShortSale");
    r.skip("deltaNeutralShortSaleSlot"), r.skip("deltaNeutralDesignatedLocation");
  }
  r.skip("continuousUpdate");
  r.skip("referencePriceType");
  t.trailStopPrice = r.number("trailStopPrice");
  t.trailingPercent = r.number("trailingPercent");
  r.skip("scaleInitLevelSize");
  r.skip("scaleSubsLevelSize");
  const double scalePriceIncrement = r.number("scalePriceIncrement");
  // The seven scale-adjustment fields follow only when the increment is set and positive. A zero
  // or negative increment omits them.
  if (scalePriceIncrement != kUnset && scalePriceIncrement > 0) {
    r.skip("scalePriceAdjustValue"), r.skip("scalePriceAdjustInterval"), r.skip("scaleProfitOffset");
    r.skip("scaleAutoReset"), r.skip("scaleInitPosition"), r.skip("scaleInitFillQty"), r.skip("scaleRandomPercent");
  }
  r.skip("scaleTable");
  r.skip("activeStartTime");
  r.skip("activeStopTime");
  // The hedge parameter is present only when a hedge type was given.
  if (!r.text("hedgeType").empty()) r.skip("hedgeParam");
  r.boolean("optOutSmartRouting");
  r.skip("clearingAccount");
  r.skip("clearingIntent");
  r.boolean("notHeld");
  if (r.boolean("hasDeltaNeutralContract")) {
    r.skip("deltaNeutralContractConId"), r.skip("deltaNeutralContractDelta"), r.skip("deltaNeutralContractPrice");
  }
  // Algo tag-value pairs, preceded by their count, follow only when a strategy is named.
  if (!r.text("algoStrategy").empty()) {
    const int params = r.integer("algoParamsCount");
    for (int i = 0; i < params; ++i) r.skip("algoParamTag"), r.skip("algoParamValue");
  }
  r.skip("algoId");
  r.boolean("whatIf");
  r.skip("orderMiscOptions");
  r.boolean("solicited");
  r.boolean("randomizeSize");
  r.boolean("randomizePrice");
  // Five reference-pegging fields follow only for this exact order type text.
  if (t.orderType == "PEG BENCH") {
    r.skip("referenceContractId"), r.skip("isPeggedChangeAmountDecrease"), r.skip("peggedChangeAmount");
    r.skip("referenceChangeAmount"), r.skip("referenceExchangeId");
  }
  const int conditions = r.integer("conditionsCount");
  for (int i = 0; i < conditions; ++i) read_condition(r);
  // The two condition flags are sent only when at least one condition was read.
  if (conditions > 0) r.skip("conditionsIgnoreRth"), r.skip("conditionsCancelOrder");
  r.skip("adjustedOrderType");
  r.number("triggerPrice");
  r.number("lmtPriceOffset");
  r.number("adjustedStopPrice");
  r.number("adjustedStopLimitPrice");
  r.number("adjustedTrailingAmount");
  r.skip("adjustableTrailingUnit");
  r.skip("extOperator");
  r.skip("softDollarTierName");
  r.skip("softDollarTierValue");
  r.number("cashQty");
  r.skip("mifid2DecisionMaker");
  r.skip("mifid2DecisionAlgo");
  r.skip("mifid2ExecutionTrader");
  r.skip("mifid2ExecutionAlgo");
  r.boolean("dontUseAutoPriceForHedge");
  r.boolean("isOmsContainer");
  r.boolean("discretionaryUpToLimitPrice");
  r.skip("usePriceMgmtAlgo");
  r.skip("duration");
  r.skip("postToAts");
  r.boolean("autoCancelParent");
  r.skip("advancedErrorOverride");
  r.skip("manualOrderTime");
  // The minimum trade quantity is present only for this exchange.
  if (q.contract.exchange == "IBKRATS") r.skip("minTradeQty");
  // PEG MID always carries the two mid offsets. PEG BEST carries them only when its compete offset
  // is infinite. With "Infinity", minCompeteSize, the offset and both mid offsets are read. With
  // "0.01", the offset is read but no mid offsets follow.
  bool midOffsets = t.orderType == "PEG MID";
  if (t.orderType == "PEG BEST") {
    r.skip("minCompeteSize");
    // An offset of "up to mid" travels as infinity and brings the mid offsets.
    const std::string offset = r.text("competeAgainstBestOffset");
    midOffsets = offset == "Infinity" || offset == "inf";
  }
  if (midOffsets) r.skip("midOffsetAtWhole"), r.skip("midOffsetAtHalf");
  return q;
}

}  // namespace

// Gives the journal name for each id decode_request handles. Any other id gets "unknown".
std::string request_name(int id) {
  switch (id) {
    case out::START_API: return "startApi";
    case out::REQ_IDS: return "reqIds";
    case out::REQ_CONTRACT_DATA: return "reqContractDetails";
    case out::REQ_MATCHING_SYMBOLS: return "reqMatchingSymbols";
    case out::REQ_ACCOUNT_SUMMARY: return "reqAccountSummary";
    case out::CANCEL_ACCOUNT_SUMMARY: return "cancelAccountSummary";
    case out::REQ_POSITIONS: return "reqPositions";
    case out::CANCEL_POSITIONS: return "cancelPositions";
    case out::REQ_OPEN_ORDERS: return "reqOpenOrders";
    case out::REQ_ALL_OPEN_ORDERS: return "reqAllOpenOrders";
    case out::REQ_AUTO_OPEN_ORDERS: return "reqAutoOpenOrders";
    case out::REQ_MARKET_DATA_TYPE: return "reqMarketDataType";
    case out::REQ_MKT_DATA: return "reqMktData";
    case out::CANCEL_MKT_DATA: return "cancelMktData";
    case out::REQ_HISTORICAL_DATA: return "reqHistoricalData";
    case out::CANCEL_HISTORICAL_DATA: return "cancelHistoricalData";
    case out::REQ_FUNDAMENTAL_DATA: return "reqFundamentalData";
    case out::CANCEL_FUNDAMENTAL_DATA: return "cancelFundamentalData";
    case out::REQ_SCANNER_SUBSCRIPTION: return "reqScannerSubscription";
    case out::CANCEL_SCANNER_SUBSCRIPTION: return "cancelScannerSubscription";
    case out::PLACE_ORDER: return "placeOrder";
    case out::CANCEL_ORDER: return "cancelOrder";
    case out::REQ_ACCOUNT_DATA: return "reqAccountUpdates";
    case out::REQ_ACCOUNT_UPDATES_MULTI: return "reqAccountUpdatesMulti";
    case out::CANCEL_ACCOUNT_UPDATES_MULTI: return "cancelAccountUpdatesMulti";
    case out::REQ_PNL: return "reqPnL";
    case out::CANCEL_PNL: return "cancelPnL";
    case out::REQ_PNL_SINGLE: return "reqPnLSingle";
    case out::CANCEL_PNL_SINGLE: return "cancelPnLSingle";
    case out::REQ_EXECUTIONS: return "reqExecutions";
    case out::REQ_COMPLETED_ORDERS: return "reqCompletedOrders";
    case out::REQ_GLOBAL_CANCEL: return "reqGlobalCancel";
    default: return "unknown";
  }
}

Decoded decode_request(std::string_view payload) {
  // This decoder only peeks at the id to choose the name. The FieldReader below starts again at
  // the payload's first field.
  tws::wire::Decoder head(payload);
  const int id = head.int32();
  const std::string name = request_name(id);
  FieldReader r(payload, name.c_str());
  // The id is read a second time so the reader is past it and the journal records it.
  r.integer("msgId");
  // The default result for ids with no case below. Their fields are left unread.
  Request request = UnknownMessage{id};
  switch (id) {
    case out::START_API: {
      r.integer("version");
      StartApi q;
      q.clientId = r.integer("clientId");
      // The capabilities field is optional, so it is read only if the payload still has fields.
      if (r.remaining() > 0) r.skip("optionalCapabilities");
      request = q;
      break;
    }
    case out::REQ_IDS:
      r.integer("version");
      // The requested count is discarded, and RequestIds carries no data.
      r.integer("numIds");
      request = RequestIds{};
      break;
    case out::REQ_CONTRACT_DATA: request = contract_data(r); break;
    case out::REQ_MATCHING_SYMBOLS: {
      MatchingSymbolsRequest q;
      q.reqId = r.integer("reqId");
      q.pattern = r.text("pattern");
      request = q;
      break;
    }
    case out::REQ_ACCOUNT_SUMMARY: {
      r.integer("version");
      AccountSummaryRequest q;
      q.reqId = r.integer("reqId");
      q.group = r.text("group");
      q.tags = r.text("tags");
      request = q;
      break;
    }
    case out::CANCEL_ACCOUNT_SUMMARY:
      r.integer("version");
      request = AccountSummaryCancel{r.integer("reqId")};
      break;
    case out::REQ_POSITIONS:
      r.integer("version");
      request = PositionsRequest{};
      break;
    case out::CANCEL_POSITIONS:
      r.integer("version");
      request = PositionsCancel{};
      break;
    case out::REQ_OPEN_ORDERS:
      r.integer("version");
      // reqOpenOrders and reqAllOpenOrders differ only in scope. Both carry no auto-bind flag, so
      // it is false.
      request = OpenOrdersRequest{OpenOrdersRequest::Scope::Own, false};
      break;
    case out::REQ_ALL_OPEN_ORDERS:
      r.integer("version");
      request = OpenOrdersRequest{OpenOrdersRequest::Scope::All, false};
      break;
    case out::REQ_AUTO_OPEN_ORDERS: {
      r.integer("version");
      const bool bind = r.boolean("autoBind");
      request = OpenOrdersRequest{OpenOrdersRequest::Scope::Auto, bind};
      break;
    }
    case out::REQ_MARKET_DATA_TYPE:
      r.integer("version");
      request = MarketDataTypeRequest{r.integer("marketDataType")};
      break;
    case out::REQ_MKT_DATA: request = market_data(r); break;
    case out::CANCEL_MKT_DATA:
      r.integer("version");
      request = MarketDataCancel{r.integer("reqId")};
      break;
    case out::REQ_HISTORICAL_DATA: request = historical_data(r); break;
    case out::CANCEL_HISTORICAL_DATA:
      r.integer("version");
      request = HistoricalDataCancel{r.integer("reqId")};
      break;
    case out::REQ_FUNDAMENTAL_DATA: request = fundamental_data(r); break;
    case out::CANCEL_FUNDAMENTAL_DATA:
      r.integer("version");
      request = FundamentalDataCancel{r.integer("reqId")};
      break;
    case out::REQ_SCANNER_SUBSCRIPTION: request = scanner(r); break;
    case out::CANCEL_SCANNER_SUBSCRIPTION:
      r.integer("version");
      request = ScannerCancel{r.integer("reqId")};
      break;
    case out::PLACE_ORDER: request = place_order(r); break;
    case out::CANCEL_ORDER: {
      r.integer("version");
      CancelOrderRequest q;
      q.orderId = r.integer("orderId");
      q.manualOrderCancelTime = r.text("manualOrderCancelTime");
      request = q;
      break;
    }
    case out::REQ_ACCOUNT_DATA: {
      r.integer("version");
      AccountUpdatesRequest q;
      q.subscribe = r.boolean("subscribe");
      q.account = r.text("acctCode");
      request = q;
      break;
    }
    case out::REQ_ACCOUNT_UPDATES_MULTI: {
      r.integer("version");
      AccountUpdatesMultiRequest q;
      q.reqId = r.integer("reqId");
      q.account = r.text("account");
      q.modelCode = r.text("modelCode");
      q.ledgerAndNlv = r.boolean("ledgerAndNLV");
      request = q;
      break;
    }
    case out::CANCEL_ACCOUNT_UPDATES_MULTI:
      r.integer("version");
      request = AccountUpdatesMultiCancel{r.integer("reqId")};
      break;
    // PnL requests and their cancels have no version field, so reqId is read straight after the
    // id.
    case out::REQ_PNL: {
      PnlRequest q;
      q.reqId = r.integer("reqId");
      q.account = r.text("account");
      q.modelCode = r.text("modelCode");
      request = q;
      break;
    }
    case out::CANCEL_PNL: request = PnlCancel{r.integer("reqId")}; break;
    case out::REQ_PNL_SINGLE: {
      PnlSingleRequest q;
      q.reqId = r.integer("reqId");
      q.account = r.text("account");
      q.modelCode = r.text("modelCode");
      q.conId = r.integer64("conId");
      request = q;
      break;
    }
    case out::CANCEL_PNL_SINGLE: request = PnlSingleCancel{r.integer("reqId")}; break;
    case out::REQ_EXECUTIONS: {
      r.integer("version");
      ExecutionsRequest q;
      q.reqId = r.integer("reqId");
      q.filter.clientId = r.integer("clientId");
      q.filter.account = r.text("acctCode");
      q.filter.time = r.text("time");
      q.filter.symbol = r.text("symbol");
      q.filter.secType = r.text("secType");
      q.filter.exchange = r.text("exchange");
      q.filter.side = r.text("side");
      request = q;
      break;
    }
    // Completed orders carry only the apiOnly flag, with no version.
    case out::REQ_COMPLETED_ORDERS: request = CompletedOrdersRequest{r.boolean("apiOnly")}; break;
    case out::REQ_GLOBAL_CANCEL:
      r.integer("version");
      request = GlobalCancelRequest{};
      break;
    default:
      break;
  }
  // finish runs only for known messages whose fields were all read. An UnknownMessage skips it
  // because its fields were never consumed.
  if (!std::holds_alternative<UnknownMessage>(request)) r.finish();
  // The journal is taken from the reader and moved into the result together with the request.
  return Decoded{std::move(request), r.take_journal()};
}

}  // namespace sim::protocol
