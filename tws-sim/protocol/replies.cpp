#include "tws-sim/protocol/replies.hpp"

#include "wire/fields.hpp"
#include "wire/message_ids.hpp"

namespace sim::protocol {

using tws::wire::Encoder;
namespace in = tws::wire::in;

namespace {

// How TWS writes a double it leaves unset (a commission report's realized PnL
// when the fill closed nothing, its yield).
constexpr const char* kUnsetText = "1.7976931348623157E308";

// An order price as TWS reports it: a price the order does not use reads 0.
double price_or_zero(double v) { return v == kUnset ? 0.0 : v; }

Encoder& head(Encoder& e, int messageId, int version) {
  e.integer(messageId).integer(version);
  return e;
}

}  // namespace

std::string server_hello(int serverVersion, const std::string& connectionTime) {
  Encoder e;
  e.integer(serverVersion).text(connectionTime);
  return e.frame();
}

std::string next_valid_id(int orderId) {
  Encoder e;
  head(e, in::NEXT_VALID_ID, 1).integer(orderId);
  return e.frame();
}

std::string managed_accounts(const std::string& accounts) {
  Encoder e;
  head(e, in::MANAGED_ACCTS, 1).text(accounts);
  return e.frame();
}

std::string error_message(int id, int code, const std::string& text) {
  Encoder e;
  head(e, in::ERR_MSG, 2).integer(id).integer(code).text(text).text("");  // no advanced reject
  return e.frame();
}

std::string contract_data(int reqId, const Instrument& i) {
  Encoder e;
  e.integer(in::CONTRACT_DATA).integer(reqId);
  e.text(i.symbol).text(i.secType).text(i.lastTradeDateOrContractMonth).number(i.strike).text(i.right);
  e.text(i.exchange).text(i.currency).text(i.localSymbol);
  e.text(i.tradingClass);  // market name
  e.text(i.tradingClass).integer(i.conId).number(min_tick(i));
  e.text(i.multiplier);
  e.text(i.secType == "FUT" ? "LMT,MKT,STP,STP LMT,TRAIL" : "LMT,MKT,STP,STP LMT,TRAIL,MOC,LOC");
  e.text(i.secType == "FUT" ? "CME,QBALGO" : "SMART,AMEX,NYSE,ARCA,BATS,ISLAND,IEX," + i.primaryExchange);
  e.integer(1);                                          // price magnifier
  e.integer(i.secType == "OPT" ? 265598 : 0);            // underlying conId
  e.text(i.longName).text(i.primaryExchange);
  e.text(i.lastTradeDateOrContractMonth.substr(0, 6));   // contract month
  e.text(i.industry).text(i.category).text("");          // subcategory
  e.text("US/Eastern");
  e.text("").text("");                                   // trading hours, liquid hours
  e.text("").text("");                                   // ev rule, ev multiplier
  e.integer(0);                                          // sec id list
  e.integer(1);                                          // agg group
  e.text(i.secType == "OPT" ? i.symbol : "").text(i.secType == "OPT" ? "STK" : "");
  e.text(i.secType == "FUT" ? "67" : "26");              // market rule ids
  e.text(i.lastTradeDateOrContractMonth);                // real expiration date
  e.text(i.secType == "STK" ? (i.symbol == "SPY" ? "ETF" : "COMMON") : "");
  e.number(1).number(1).number(1);                       // min size, size increment, suggested
  return e.frame();
}

std::string contract_data_end(int reqId) {
  Encoder e;
  head(e, in::CONTRACT_DATA_END, 1).integer(reqId);
  return e.frame();
}

std::string symbol_samples(int reqId, const std::vector<const Instrument*>& matches) {
  Encoder e;
  e.integer(in::SYMBOL_SAMPLES).integer(reqId).integer(static_cast<long long>(matches.size()));
  for (const auto* i : matches) {
    e.integer(i->conId).text(i->symbol).text(i->secType).text(i->primaryExchange).text(i->currency);
    if (i->symbol == "AAPL") {
      e.integer(2).text("OPT").text("WAR");
    } else {
      e.integer(1).text("OPT");
    }
    e.text(i->longName).text("");  // description, issuer id
  }
  return e.frame();
}

std::string account_summary(int reqId, const std::string& account, const std::string& tag, const std::string& value,
                            const std::string& currency) {
  Encoder e;
  head(e, in::ACCOUNT_SUMMARY, 1).integer(reqId).text(account).text(tag).text(value).text(currency);
  return e.frame();
}

std::string account_summary_end(int reqId) {
  Encoder e;
  head(e, in::ACCOUNT_SUMMARY_END, 1).integer(reqId);
  return e.frame();
}

std::string position(const std::string& account, const Instrument& i, double quantity, double avgCost) {
  Encoder e;
  head(e, in::POSITION, 3).text(account);
  e.integer(i.conId).text(i.symbol).text(i.secType).text(i.lastTradeDateOrContractMonth).number(i.strike);
  e.text(i.right).text(i.multiplier);
  e.text(i.primaryExchange.empty() ? i.exchange : i.primaryExchange);
  e.text(i.currency).text(i.localSymbol).text(i.tradingClass);
  e.number(quantity).number(avgCost);
  return e.frame();
}

std::string position_end() {
  Encoder e;
  head(e, in::POSITION_END, 1);
  return e.frame();
}

std::string account_value(const std::string& key, const std::string& value, const std::string& currency,
                          const std::string& account) {
  Encoder e;
  head(e, in::ACCT_VALUE, 2).text(key).text(value).text(currency).text(account);
  return e.frame();
}

std::string portfolio_value(const Position& p, const PositionValue& v, const std::string& account) {
  const auto& i = *p.instrument;
  Encoder e;
  head(e, in::PORTFOLIO_VALUE, 8);
  e.integer(i.conId).text(i.symbol).text(i.secType).text(i.lastTradeDateOrContractMonth).number(i.strike);
  e.text(i.right).text(i.multiplier).text(i.primaryExchange.empty() ? i.exchange : i.primaryExchange);
  e.text(i.currency).text(i.localSymbol).text(i.tradingClass);
  e.number(p.quantity).number(v.marketPrice).number(v.marketValue).number(p.avgCost);
  e.number(v.unrealized).number(p.realized).text(account);
  return e.frame();
}

std::string account_update_time(const std::string& hoursMinutes) {
  Encoder e;
  head(e, in::ACCT_UPDATE_TIME, 1).text(hoursMinutes);
  return e.frame();
}

std::string account_download_end(const std::string& account) {
  Encoder e;
  head(e, in::ACCT_DOWNLOAD_END, 1).text(account);
  return e.frame();
}

std::string account_update_multi(int reqId, const std::string& account, const std::string& modelCode,
                                 const std::string& key, const std::string& value, const std::string& currency) {
  Encoder e;
  head(e, in::ACCOUNT_UPDATE_MULTI, 1).integer(reqId).text(account).text(modelCode);
  e.text(key).text(value).text(currency);
  return e.frame();
}

std::string account_update_multi_end(int reqId) {
  Encoder e;
  head(e, in::ACCOUNT_UPDATE_MULTI_END, 1).integer(reqId);
  return e.frame();
}

std::string pnl(int reqId, const AccountPnl& p) {
  Encoder e;
  e.integer(in::PNL).integer(reqId).number(p.daily).number(p.unrealized).number(p.realized);
  return e.frame();
}

std::string pnl_single(int reqId, double quantity, const PositionValue& v, double realized) {
  Encoder e;
  e.integer(in::PNL_SINGLE).integer(reqId).number(quantity).number(v.daily).number(v.unrealized);
  e.number(realized).number(v.marketValue);
  return e.frame();
}

std::string execution_data(int reqId, const Execution& x) {
  const auto& i = *x.instrument;
  Encoder e;
  e.integer(in::EXECUTION_DATA).integer(reqId).integer(x.orderId);
  e.integer(i.conId).text(i.symbol).text(i.secType).text(i.lastTradeDateOrContractMonth).number(i.strike);
  e.text(i.right).text(i.multiplier).text(i.exchange).text(i.currency).text(i.localSymbol).text(i.tradingClass);
  e.text(x.execId).text(x.time).text(x.account);
  e.text(i.primaryExchange.empty() ? i.exchange : i.primaryExchange);  // where it executed
  e.text(x.side).number(x.shares).number(x.price).integer(x.permId).integer(x.clientId);
  e.integer(0);                                 // liquidation
  e.number(x.cumQty).number(x.avgPrice);
  e.text("").text("").text("");                 // order ref, EV rule, EV multiplier
  e.text("");                                   // model code
  e.integer(x.side == "BOT" ? 2 : 1);           // last liquidity: removed (2) or added (1)
  return e.frame();
}

std::string execution_data_end(int reqId) {
  Encoder e;
  head(e, in::EXECUTION_DATA_END, 1).integer(reqId);
  return e.frame();
}

std::string commission_report(const Execution& x) {
  Encoder e;
  head(e, in::COMMISSION_REPORT, 1).text(x.execId).number(x.commission).text("USD");
  if (x.closing) {
    e.number(x.realizedPnl);
  } else {
    e.text(kUnsetText);
  }
  e.text(kUnsetText).integer(0);  // yield, yield redemption date: none for stocks
  return e.frame();
}

std::string completed_order(const SimOrder& o) {
  const auto& t = o.ticket;
  const auto& i = *t.instrument;
  Encoder e;
  e.integer(in::COMPLETED_ORDER);
  e.integer(i.conId).text(i.symbol).text(i.secType).text(i.lastTradeDateOrContractMonth).number(i.strike);
  e.text(i.right).text(i.multiplier).text(i.exchange).text(i.currency).text(i.localSymbol).text(i.tradingClass);
  e.text(t.action).number(t.totalQuantity).text(t.orderType);
  e.number_or_unset(t.lmtPrice).number_or_unset(t.auxPrice);
  e.text(t.tif.empty() ? "DAY" : t.tif).text(t.ocaGroup).text(t.account.empty() ? "DU1234567" : t.account);
  e.text("").integer(0).text("");                   // open/close, origin, order ref
  e.integer(o.permId);
  e.boolean(t.outsideRth).boolean(false);           // hidden
  e.number(0).text("");                             // discretionary amount, good after time
  e.text("").text("").text("").text("");            // FA group, method, percentage, profile
  e.text("").text("");                              // model code, good till date
  e.text("").text("").text("");                     // rule 80A, percent offset, settling firm
  e.integer(0).text("").integer(-1);                // short sale slot, designated location, exempt code
  e.text("").text("").text("");                     // starting price, stock ref price, delta
  e.text("").text("");                              // stock range lower, upper
  e.text("");                                       // display size
  e.boolean(false).boolean(false);                  // sweep to fill, all or none
  e.text("");                                       // min qty
  e.integer(t.ocaType).integer(0);                  // OCA type, trigger method
  e.text("").integer(0);                            // volatility, volatility type
  e.text("").text("");                              // delta-neutral order type, aux price
  e.integer(0).integer(0);                          // continuous update, reference price type
  e.number_or_unset(t.trailStopPrice).number_or_unset(t.trailingPercent);
  e.text("").integer(0).integer(0);                 // combo legs description, legs, order legs
  e.integer(0);                                     // smart combo routing params
  e.text("").text("").text("");                     // scale init level, subs level, price increment
  e.text("");                                       // hedge type
  e.text("").text("");                              // clearing account, intent
  e.boolean(false).boolean(false);                  // not held, delta-neutral contract
  e.text("");                                       // algo strategy
  e.boolean(false);                                 // solicited
  e.text(o.state.status);
  e.boolean(false).boolean(false);                  // randomize size, price
  e.integer(0);                                     // conditions
  e.number_or_unset(t.trailStopPrice).text("");     // trail stop price, limit price offset
  e.text("");                                       // cash quantity
  e.boolean(false).boolean(false);                  // auto price for hedge, OMS container
  e.text("").number(o.state.filled).integer(0);     // auto cancel date, filled quantity, ref futures conId
  e.boolean(false).text("");                        // auto cancel parent, shareholder
  e.boolean(false).boolean(false);                  // imbalance only, route marketable to BBO
  e.integer(0);                                     // parent permId
  e.text(o.completedTime).text(o.state.status);     // completed time and status
  e.text("").text("").text("").text("").text("");   // peg best / peg mid attributes
  return e.frame();
}

std::string completed_orders_end() {
  Encoder e;
  e.integer(in::COMPLETED_ORDERS_END);
  return e.frame();
}

std::string open_order(const SimOrder& o) {
  const auto& t = o.ticket;
  const auto& i = *t.instrument;
  Encoder e;
  e.integer(in::OPEN_ORDER).integer(t.orderId);
  e.integer(i.conId).text(i.symbol).text(i.secType).text(i.lastTradeDateOrContractMonth).number(i.strike);
  e.text(i.right).text(i.multiplier).text(i.exchange).text(i.currency).text(i.localSymbol).text(i.tradingClass);

  e.text(t.action).number(t.totalQuantity).text(t.orderType);
  e.number(price_or_zero(t.lmtPrice)).number(price_or_zero(t.auxPrice));
  e.text(t.tif.empty() ? "DAY" : t.tif).text(t.ocaGroup).text(t.account.empty() ? "DU1234567" : t.account);
  e.text("").integer(0).text("");                   // open/close, origin, order ref
  e.integer(t.clientId).integer(o.permId);
  e.boolean(t.outsideRth).boolean(false);           // hidden
  e.number(0).text("");                             // discretionary amount, good after time
  e.text("");                                       // shares allocation
  e.text("").text("").text("").text("");            // FA group, method, percentage, profile
  e.text("").text("");                              // model code, good till date
  e.text("").text("").text("");                     // rule 80A, percent offset, settling firm
  e.integer(0).text("").integer(-1);                // short sale slot, designated location, exempt code
  e.integer(0);                                     // auction strategy
  e.text("").text("").text("");                     // starting price, stock ref price, delta
  e.text("").text("");                              // stock range lower, upper
  e.text("");                                       // display size
  e.boolean(false).boolean(false).boolean(false);   // block order, sweep to fill, all or none
  e.text("");                                       // min qty
  e.integer(t.ocaType);
  e.boolean(false).boolean(false).text("");         // eTrade only, firm quote only, NBBO price cap
  e.integer(t.parentId).integer(0);                 // parent, trigger method
  e.text("").integer(0);                            // volatility, volatility type
  e.text("").text("");                              // delta-neutral order type, aux price
  e.integer(0).integer(0);                          // continuous update, reference price type
  e.number_or_unset(t.trailStopPrice).number_or_unset(t.trailingPercent);
  e.text("").text("");                              // basis points, type
  e.text("").integer(0).integer(0);                 // combo legs description, legs, order legs
  e.integer(0);                                     // smart combo routing params
  e.text("").text("").text("");                     // scale init level, subs level, price increment
  e.text("");                                       // hedge type
  e.boolean(false).text("").text("");               // opt out smart routing, clearing account, intent
  e.boolean(false).boolean(false);                  // not held, delta-neutral contract
  e.text("");                                       // algo strategy
  e.boolean(false).boolean(false);                  // solicited, what-if
  e.text(o.state.status);
  for (int k = 0; k < 9; ++k) e.text("");           // margins before, change and after
  e.text("").text("").text("").text("").text("");   // commissions, currency, warning
  e.boolean(false).boolean(false);                  // randomize size, price
  e.integer(0);                                     // conditions
  e.text("").text("");                              // adjusted order type, trigger price
  e.number_or_unset(t.trailStopPrice).text("");     // trail stop price, limit price offset
  e.text("").text("").text("").integer(0);          // adjusted stop, stop limit, trailing amount, unit
  e.text("").text("").text("");                     // soft dollar tier
  e.text("");                                       // cash quantity
  e.boolean(false).boolean(false).boolean(false);   // auto price for hedge, OMS container, discretionary
  e.text("").text("").text("");                     // price management algo, duration, post to ATS
  e.boolean(false);                                 // auto cancel parent
  e.text("").text("").text("").text("").text("");   // peg best / peg mid attributes
  return e.frame();
}

std::string order_status(const SimOrder& o) {
  Encoder e;
  e.integer(in::ORDER_STATUS).integer(o.ticket.orderId).text(o.state.status);
  e.number(o.state.filled).number(o.state.remaining).number(o.state.avgFillPrice);
  e.integer(o.permId).integer(o.ticket.parentId).number(o.state.lastFillPrice);
  e.integer(o.ticket.clientId).text(o.state.whyHeld).number(0);  // market cap price
  return e.frame();
}

std::string open_order_end() {
  Encoder e;
  head(e, in::OPEN_ORDER_END, 1);
  return e.frame();
}

std::string market_data_type(int reqId, int marketDataType) {
  Encoder e;
  head(e, in::MARKET_DATA_TYPE, 1).integer(reqId).integer(marketDataType);
  return e.frame();
}

std::string tick_req_params(int reqId, double minTick, const std::string& bboExchange) {
  Encoder e;
  e.integer(in::TICK_REQ_PARAMS).integer(reqId).number(minTick).text(bboExchange).integer(3);
  return e.frame();
}

std::string tick_price(int reqId, int tickType, double price, double size) {
  Encoder e;
  // Version 3 carries the size and the attribute mask (none set).
  head(e, in::TICK_PRICE, 3).integer(reqId).integer(tickType).number(price).number(size).integer(0);
  return e.frame();
}

std::string tick_size(int reqId, int tickType, double size) {
  Encoder e;
  head(e, in::TICK_SIZE, 6).integer(reqId).integer(tickType).number(size);
  return e.frame();
}

std::string tick_snapshot_end(int reqId) {
  Encoder e;
  head(e, in::TICK_SNAPSHOT_END, 1).integer(reqId);
  return e.frame();
}

std::string historical_data(int reqId, const BarSeries& s) {
  Encoder e;
  e.integer(in::HISTORICAL_DATA).integer(reqId).text(s.start).text(s.end);
  e.integer(static_cast<long long>(s.bars.size()));
  for (const auto& b : s.bars) {
    e.text(b.date).number(b.open).number(b.high).number(b.low).number(b.close);
    e.number(b.volume).number(b.wap).integer(b.count);
  }
  return e.frame();
}

std::string fundamental_data(int reqId, const std::string& report) {
  Encoder e;
  head(e, in::FUNDAMENTAL_DATA, 1).integer(reqId).text(report);
  return e.frame();
}

std::string scanner_data(int reqId, const std::vector<const Instrument*>& rows) {
  Encoder e;
  head(e, in::SCANNER_DATA, 3).integer(reqId).integer(static_cast<long long>(rows.size()));
  int rank = 0;
  for (const auto* i : rows) {
    e.integer(rank++).integer(i->conId).text(i->symbol).text(i->secType).text(i->lastTradeDateOrContractMonth);
    e.number(i->strike).text(i->right).text(i->exchange).text(i->currency).text(i->localSymbol);
    e.text(i->tradingClass).text(i->tradingClass);  // market name, trading class
    e.text("").text("").text("").text("");          // distance, benchmark, projection, legs
  }
  return e.frame();
}

}  // namespace sim::protocol
