#pragma once
// One fill as TWS reports it in its execution details and commission report.
#include <string>

#include "tws-sim/market/instrument.hpp"

namespace sim {

struct Execution {
  std::string execId;  // unique within the session, as TWS's "0000e0d5.65d8a2c1.01.01"
  std::string time;    // "YYYYMMDD HH:MM:SS US/Eastern"
  int orderId = 0;
  int clientId = 0;
  long long permId = 0;
  const Instrument* instrument = nullptr;
  std::string account;
  std::string side;  // BOT, SLD
  double shares = 0.0;
  double price = 0.0;
  double cumQty = 0.0;    // of the order, this fill included
  double avgPrice = 0.0;  // of the order's fills so far
  double commission = 0.0;
  double realizedPnl = 0.0;  // what the fill realized; 0 when it opened or added
  bool closing = false;      // it reduced a position, so realizedPnl is meaningful
};

}  // namespace sim
