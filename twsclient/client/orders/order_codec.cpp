#include "twsclient/client/orders/order_codec.hpp"

#include "twsclient/client/contracts/contract_codec.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace tws::orders {

namespace {
constexpr double kUnset = wire::kUnsetDouble;
constexpr int kUnsetInt = wire::kUnsetInteger;
}  // namespace

wire::Encoder encode_place_order(int orderId, const broker::Contract& contract, const broker::Order& order) {
  wire::Encoder out;
  out.integer(wire::out::PLACE_ORDER).integer(orderId);
  contracts::put_contract(out, contract);
  out.text("").text("");  // secIdType, secId

  out.text(order.action)
      .decimal(order.totalQuantity)
      .text(order.orderType)
      .number_or_unset(order.lmtPrice)
      .number_or_unset(order.auxPrice)
      .text(order.tif)
      .text(order.ocaGroup)
      .text(order.account)
      .text("")        // openClose
      .integer(0)      // origin: customer
      .text("")        // orderRef
      .boolean(order.transmit)
      .integer(order.parentId)
      .boolean(false)  // blockOrder
      .boolean(false)  // sweepToFill
      .integer(0)      // displaySize
      .integer(0)      // triggerMethod
      .boolean(false)  // outsideRth
      .boolean(false)  // hidden
      .text("")        // retired shares-allocation field
      .number(0)       // discretionaryAmt
      .text("")        // goodAfterTime
      .text("")        // goodTillDate
      .text("").text("").text("")  // faGroup, faMethod, faPercentage
      .text("")        // retired faProfile field, still read before version 177
      .text("")        // modelCode
      .integer(0)      // shortSaleSlot
      .text("")        // designatedLocation
      .integer(-1)     // exemptCode
      .integer(order.ocaType)
      .text("")        // rule80A
      .text("")        // settlingFirm
      .boolean(false)  // allOrNone
      .integer_or_unset(kUnsetInt)  // minQty
      .number_or_unset(kUnset)      // percentOffset
      .boolean(false)               // eTradeOnly
      .boolean(false)               // firmQuoteOnly
      .number_or_unset(kUnset)      // nbboPriceCap
      .integer(0)                   // auctionStrategy: unset
      .number_or_unset(kUnset)      // startingPrice
      .number_or_unset(kUnset)      // stockRefPrice
      .number_or_unset(kUnset)      // delta
      .number_or_unset(kUnset)      // stockRangeLower
      .number_or_unset(kUnset)      // stockRangeUpper
      .boolean(false)               // overridePercentageConstraints
      .number_or_unset(kUnset)      // volatility
      .integer_or_unset(kUnsetInt)  // volatilityType
      .text("")                     // deltaNeutralOrderType (empty: no delta-neutral block)
      .number_or_unset(kUnset)      // deltaNeutralAuxPrice
      .boolean(false)               // continuousUpdate
      .integer_or_unset(kUnsetInt)  // referencePriceType
      .number_or_unset(kUnset)      // trailStopPrice
      .number_or_unset(order.trailingPercent)
      .integer_or_unset(kUnsetInt)  // scaleInitLevelSize
      .integer_or_unset(kUnsetInt)  // scaleSubsLevelSize
      .number_or_unset(kUnset)      // scalePriceIncrement (unset: no scale block)
      .text("")                     // scaleTable
      .text("")                     // activeStartTime
      .text("")                     // activeStopTime
      .text("")                     // hedgeType (empty: no hedge parameter)
      .boolean(false)               // optOutSmartRouting
      .text("")                     // clearingAccount
      .text("")                     // clearingIntent
      .boolean(false)               // notHeld
      .boolean(false)               // no delta-neutral contract
      .text("")                     // algoStrategy (empty: no algo parameters)
      .text("")                     // algoId
      .boolean(false)               // whatIf
      .text("")                     // orderMiscOptions
      .boolean(false)               // solicited
      .boolean(false)               // randomizeSize
      .boolean(false)               // randomizePrice
      .integer(0)                   // conditions
      .text("")                     // adjustedOrderType
      .number_or_unset(kUnset)      // triggerPrice
      .number_or_unset(kUnset)      // lmtPriceOffset
      .number_or_unset(kUnset)      // adjustedStopPrice
      .number_or_unset(kUnset)      // adjustedStopLimitPrice
      .number_or_unset(kUnset)      // adjustedTrailingAmount
      .integer(0)                   // adjustableTrailingUnit
      .text("")                     // extOperator
      .text("").text("")            // softDollarTier name, value
      .number_or_unset(kUnset)      // cashQty
      .text("").text("")            // mifid2DecisionMaker, mifid2DecisionAlgo
      .text("").text("")            // mifid2ExecutionTrader, mifid2ExecutionAlgo
      .boolean(false)               // dontUseAutoPriceForHedge
      .boolean(false)               // isOmsContainer
      .boolean(false)               // discretionaryUpToLimitPrice
      .integer_or_unset(kUnsetInt)  // usePriceMgmtAlgo: let TWS decide
      .integer_or_unset(kUnsetInt)  // duration
      .integer_or_unset(kUnsetInt)  // postToAts
      .boolean(false)               // autoCancelParent
      .text("")                     // advancedErrorOverride
      .text("");                    // manualOrderTime
  // The IBKR ATS venue reads a minimum trade quantity here.
  if (contract.exchange == "IBKRATS") out.integer_or_unset(kUnsetInt);
  return out;
}

wire::Encoder encode_cancel_order(int orderId) {
  return wire::Encoder::request(wire::out::CANCEL_ORDER, 1).integer(orderId).text("");
}

wire::Encoder encode_open_orders_request() {
  return wire::Encoder::request(wire::out::REQ_OPEN_ORDERS, 1);
}

OrderStatusMessage decode_order_status(wire::Decoder& in) {
  // Since version 131 the message has no version field.
  OrderStatusMessage m;
  m.orderId = in.int32();
  m.status.status = in.text();
  m.status.filled = in.number();
  m.status.remaining = in.number();
  m.status.avgFillPrice = in.number();
  m.permId = in.integer();
  m.parentId = in.int32();
  in.skip();  // lastFillPrice
  m.clientId = in.int32();
  // whyHeld and mktCapPrice follow; unused.
  return m;
}

namespace {
void skip_count_of(wire::Decoder& in, std::size_t fields_each) {
  const long long n = in.integer();
  for (long long i = 0; i < n; ++i) in.skip(fields_each);
}
}  // namespace

OpenOrderMessage decode_open_order(wire::Decoder& in) {
  // Version 176 sends the fields in this order; we keep what the agent reads and
  // walk past the rest up to the order state's status.
  OpenOrderMessage m;
  auto& o = m.order;
  o.orderId = in.int32();
  m.contract = contracts::take_contract(in);
  o.action = in.text();
  o.totalQuantity = in.decimal();
  o.orderType = in.text();
  o.lmtPrice = in.number_or_unset();
  o.auxPrice = in.number_or_unset();
  o.tif = in.text();
  o.ocaGroup = in.text();
  o.account = in.text();
  in.skip(3);  // openClose, origin, orderRef
  o.clientId = in.int32();
  o.permId = in.integer();
  in.skip(3);  // outsideRth, hidden, discretionaryAmt
  in.skip(2);  // goodAfterTime, retired shares allocation
  in.skip(4);  // faGroup, faMethod, faPercentage, faProfile
  in.skip(2);  // modelCode, goodTillDate
  in.skip(3);  // rule80A, percentOffset, settlingFirm
  in.skip(3);  // shortSaleSlot, designatedLocation, exemptCode
  in.skip(1);  // auctionStrategy
  in.skip(5);  // startingPrice, stockRefPrice, delta, stockRangeLower, stockRangeUpper
  in.skip(4);  // displaySize, blockOrder, sweepToFill, allOrNone
  in.skip(1);  // minQty
  o.ocaType = in.int32();
  in.skip(3);  // eTradeOnly, firmQuoteOnly, nbboPriceCap
  o.parentId = in.int32();
  in.skip(1);  // triggerMethod
  in.skip(2);  // volatility, volatilityType
  const std::string deltaNeutralOrderType = in.text();
  in.skip(1);  // deltaNeutralAuxPrice
  if (!deltaNeutralOrderType.empty()) {
    in.skip(4);  // conId, settlingFirm, clearingAccount, clearingIntent
    in.skip(4);  // openClose, shortSale, shortSaleSlot, designatedLocation
  }
  in.skip(2);  // continuousUpdate, referencePriceType
  in.skip(1);  // trailStopPrice
  o.trailingPercent = in.number_or_unset();
  in.skip(2);  // basisPoints, basisPointsType
  in.skip(1);  // comboLegsDescription
  skip_count_of(in, 8);  // combo legs
  skip_count_of(in, 1);  // order combo legs
  skip_count_of(in, 2);  // smart combo routing parameters
  in.skip(2);  // scaleInitLevelSize, scaleSubsLevelSize
  const double scalePriceIncrement = in.number_or_unset();
  if (scalePriceIncrement != wire::kUnsetDouble && scalePriceIncrement > 0.0) in.skip(7);
  const std::string hedgeType = in.text();
  if (!hedgeType.empty()) in.skip(1);
  in.skip(1);  // optOutSmartRouting
  in.skip(2);  // clearingAccount, clearingIntent
  in.skip(1);  // notHeld
  if (in.boolean()) in.skip(3);  // delta-neutral contract
  const std::string algoStrategy = in.text();
  if (!algoStrategy.empty()) skip_count_of(in, 2);
  in.skip(1);  // solicited
  in.skip(1);  // whatIf
  m.status = in.text();
  // Margin and commission figures, randomize flags, conditions and the rest
  // follow; the agent reads none of them.
  return m;
}

}  // namespace tws::orders
