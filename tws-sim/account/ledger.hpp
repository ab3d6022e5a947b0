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
  void apply_fill(const Instrument& instrument, double signedQuantity, double price);

  // Positions in the order they were first taken, closed ones included with 0.
  const std::vector<Position>& positions() const { return positions_; }
  const Position* position(long long conId) const;
  double cash() const { return cash_; }
  double realized_pnl() const { return realized_; }
  double unrealized_pnl(const LiveMarket& market) const;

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
