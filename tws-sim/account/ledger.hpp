#pragma once
// The simulated account: cash, positions and profit, moved by fills and valued
// at the live market.
#include <string>
#include <vector>

#include "tws-sim/market/instrument.hpp"
#include "tws-sim/market/live_market.hpp"

namespace sim {

struct Position {
  const Instrument* instrument = nullptr;
  double quantity = 0.0;
  double avgCost = 0.0;  // per contract, multiplier included, as TWS reports it
  double realized = 0.0;  // profit taken by closing fills
  double openingValue = 0.0;  // at the previous close, for what was held at the session's start
  double todaysCost = 0.0;    // signed money paid for today's fills (sales negative)
};

// One position valued at the market, as the portfolio and PnL messages report it.
struct PositionValue {
  double marketPrice = 0.0;
  double marketValue = 0.0;
  double unrealized = 0.0;
  double daily = 0.0;  // since the previous close: the value's change less today's payments
};

// The account's profit and loss, as the PnL messages and the summary tags report it.
struct AccountPnl {
  double daily = 0.0;
  double unrealized = 0.0;
  double realized = 0.0;
};

struct SummaryValue {
  std::string tag;
  std::string value;
  std::string currency;
};

class Ledger {
 public:
  Ledger(std::string account, double startingCash) : account_(std::move(account)), cash_(startingCash) {}

  const std::string& account() const { return account_; }
  // A position held since before the session, paid for from the starting cash.
  void open_position(const Instrument& instrument, double quantity, double price);
  // Returns the profit this fill realized (0 when it only opened or added).
  double apply_fill(const Instrument& instrument, double signedQuantity, double price);
  // Takes the previous close as the base of the daily PnL for what is held now.
  void start_session(const LiveMarket& market);

  // Positions in the order they were first taken, closed ones included with 0.
  const std::vector<Position>& positions() const { return positions_; }
  const Position* position(long long conId) const;
  double cash() const { return cash_; }
  double realized_pnl() const { return realized_; }
  double unrealized_pnl(const LiveMarket& market) const;
  PositionValue value(const Position& position, const LiveMarket& market) const;
  AccountPnl pnl(const LiveMarket& market) const;

  // Every summary tag the simulator reports, in a fixed order; money in USD with
  // two decimals.
  std::vector<SummaryValue> summary(const LiveMarket& market) const;

 private:
  Position& entry(const Instrument& instrument);

  std::string account_;
  double cash_;
  double realized_ = 0.0;
  std::vector<Position> positions_;
};

// Which tags a request for `tags` (TWS's comma-separated list) is answered with.
bool summary_tag_requested(const std::string& tags, const std::string& tag);

}  // namespace sim
