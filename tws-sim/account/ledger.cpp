/*
 * Keeps the simulated account's cash and its per-instrument positions, changed by apply_fill and
 * valued on demand at a LiveMarket quote. Fills move cash, average cost and realized profit.
 * start_session fixes each position's opening value from the previous close, so value() can derive
 * daily PnL, and pnl and summary sum those values over all positions. Positions are matched by
 * conId and never removed, so a closed position stays in the list with quantity 0.
 */
#include "tws-sim/account/ledger.hpp"

#include <fmt/format.h>

#include <cmath>
#include <sstream>

namespace sim {

// Returns the position with the instrument's conId, or appends an empty one for it. A later
// push_back can invalidate the returned reference, and the stored Instrument pointer must outlive
// the ledger.
Position& Ledger::entry(const Instrument& instrument) {
  for (auto& p : positions_)
    if (p.instrument->conId == instrument.conId) return p;
  Position fresh;
  fresh.instrument = &instrument;
  positions_.push_back(fresh);
  return positions_.back();
}

const Position* Ledger::position(long long conId) const {
  for (const auto& p : positions_)
    if (p.instrument->conId == conId) return &p;
  return nullptr;
}

// Takes the same path as a live fill: cash pays for the position, and its cost also lands in
// todaysCost until start_session resets it.
void Ledger::open_position(const Instrument& instrument, double quantity, double price) {
  apply_fill(instrument, quantity, price);
}

double Ledger::apply_fill(const Instrument& instrument, double qty, double price) {
  const double multiplier = instrument.contractMultiplier();
  // Cost is per contract. With price 2.5 and multiplier 100 the cost is 250, so buying 3 takes 750
  // from cash; a sale (negative qty) adds cash instead.
  const double cost = price * multiplier;
  cash_ -= qty * cost;
  auto& p = entry(instrument);
  p.todaysCost += qty * cost;
  const bool sameSide = p.quantity == 0.0 || (p.quantity > 0) == (qty > 0);
  if (sameSide) {
    // The new average weights the old and the new cost by absolute size: 10 at 100 plus 10 at 110
    // gives 105.
    p.avgCost = (p.avgCost * std::abs(p.quantity) + cost * std::abs(qty)) / (std::abs(p.quantity) + std::abs(qty));
    p.quantity += qty;
    return 0.0;
  }
  // Reducing or reversing: the closed part realizes its profit.
  const double closed = std::min(std::abs(qty), std::abs(p.quantity));
  // The sign follows the side being closed. Closing 5 of a long with avgCost 100 at a cost of 110
  // realizes +50; for a short, the same numbers give -50.
  const double realized = (cost - p.avgCost) * closed * (p.quantity > 0 ? 1.0 : -1.0);
  realized_ += realized;
  p.realized += realized;
  const double before = p.quantity;
  p.quantity += qty;
  // A flat position resets avgCost to 0, while a partial reduction keeps the old average.
  if (p.quantity == 0.0) {
    p.avgCost = 0.0;
  } else if ((before > 0) != (p.quantity > 0)) {
    p.avgCost = cost;  // reversed: the remainder was opened at this fill
  }
  return realized;
}

void Ledger::start_session(const LiveMarket& market) {
  for (auto& p : positions_) {
    // The base for daily PnL is the previous close times the multiplier times the quantity held
    // now.
    p.openingValue = market.quote(p.instrument->conId).close * p.instrument->contractMultiplier() * p.quantity;
    p.todaysCost = 0.0;
  }
}

PositionValue Ledger::value(const Position& p, const LiveMarket& market) const {
  PositionValue v;
  v.marketPrice = market.quote(p.instrument->conId).last;
  v.marketValue = v.marketPrice * p.instrument->contractMultiplier() * p.quantity;
  // avgCost already includes the multiplier, so here it is multiplied by quantity alone.
  v.unrealized = v.marketValue - p.avgCost * p.quantity;
  // For example, a position worth 1000 at the open, 200 more bought today, and now worth 1250
  // gives a daily PnL of 50.
  v.daily = v.marketValue - p.openingValue - p.todaysCost;
  return v;
}

AccountPnl Ledger::pnl(const LiveMarket& market) const {
  AccountPnl out;
  for (const auto& p : positions_) {
    const auto v = value(p, market);
    out.daily += v.daily;
    out.unrealized += v.unrealized;
  }
  out.realized = realized_;
  return out;
}

double Ledger::unrealized_pnl(const LiveMarket& market) const { return pnl(market).unrealized; }

std::vector<SummaryValue> Ledger::summary(const LiveMarket& market) const {
  double longValue = 0.0, gross = 0.0;
  for (const auto& p : positions_) {
    const double value = market.quote(p.instrument->conId).last * p.instrument->contractMultiplier() * p.quantity;
    longValue += value;
    gross += std::abs(value);
  }
  // Adds the positions' signed market value to cash, so short positions reduce it.
  const double netLiquidation = cash_ + longValue;
  // Both margins are a flat 25% of gross position value; buying power is four times the available
  // funds, floored at 0.
  const double initMargin = gross * 0.25;
  const double maintMargin = gross * 0.25;
  const double available = netLiquidation - initMargin;
  const double excess = netLiquidation - maintMargin;
  auto money = [](double v) { return fmt::format("{:.2f}", v); };
  return {
      {"AccountType", "INDIVIDUAL", ""},
      {"NetLiquidation", money(netLiquidation), "USD"},
      {"TotalCashValue", money(cash_), "USD"},
      {"SettledCash", money(cash_), "USD"},
      {"AccruedCash", money(0.0), "USD"},
      {"BuyingPower", money(std::max(0.0, available) * 4.0), "USD"},
      {"EquityWithLoanValue", money(netLiquidation), "USD"},
      {"GrossPositionValue", money(gross), "USD"},
      {"InitMarginReq", money(initMargin), "USD"},
      {"MaintMarginReq", money(maintMargin), "USD"},
      {"AvailableFunds", money(available), "USD"},
      {"ExcessLiquidity", money(excess), "USD"},
      {"Cushion", fmt::format("{:.4f}", netLiquidation != 0 ? excess / netLiquidation : 0.0), ""},
      {"DayTradesRemaining", "-1", ""},
      {"Leverage", fmt::format("{:.2f}", netLiquidation != 0 ? gross / netLiquidation : 0.0), ""},
      {"UnrealizedPnL", money(unrealized_pnl(market)), "USD"},
      {"RealizedPnL", money(realized_), "USD"},
  };
}

// Splits the list on commas and trims spaces. An entry matches when it equals the tag, is "All",
// or starts with "$LEDGER"; so "NetLiquidation, All" matches every tag.
bool summary_tag_requested(const std::string& tags, const std::string& tag) {
  std::istringstream in(tags);
  std::string wanted;
  while (std::getline(in, wanted, ',')) {
    while (!wanted.empty() && wanted.front() == ' ') wanted.erase(0, 1);
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    if (wanted == tag || wanted == "All" || wanted.rfind("$LEDGER", 0) == 0) return true;
  }
  return false;
}

}  // namespace sim
