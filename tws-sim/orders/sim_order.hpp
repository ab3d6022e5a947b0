#pragma once
// An order as the simulator holds it: the fields a client placed, and where it
// stands in its life.
#include <limits>
#include <string>

#include "tws-sim/market/instrument.hpp"

namespace sim {

inline constexpr double kUnset = std::numeric_limits<double>::max();

struct OrderTicket {
  int orderId = 0;
  int clientId = 0;
  const Instrument* instrument = nullptr;
  std::string action;  // BUY, SELL
  double totalQuantity = 0.0;
  std::string orderType;
  double lmtPrice = kUnset;
  double auxPrice = kUnset;  // stop price, or the trailing amount
  std::string tif;
  std::string ocaGroup;
  int ocaType = 0;
  std::string account;
  int parentId = 0;
  bool transmit = true;
  double trailingPercent = kUnset;
  double trailStopPrice = kUnset;
  bool outsideRth = false;
};

struct OrderState {
  std::string status;
  double filled = 0.0;
  double remaining = 0.0;
  double avgFillPrice = 0.0;
  double lastFillPrice = 0.0;
  std::string whyHeld;
};

struct SimOrder {
  OrderTicket ticket;
  OrderState state;
  long long permId = 0;
  bool transmitted = false;
  bool stopTriggered = false;  // a stop-limit whose stop was crossed
  double trailExtreme = 0.0;   // best price since a trailing stop went live
  std::string completedTime;   // when it filled or was cancelled, "YYYYMMDD HH:MM:SS US/Eastern"

  bool done() const { return state.status == "Filled" || state.status == "Cancelled"; }
  bool buying() const { return ticket.action == "BUY"; }
};

}  // namespace sim
