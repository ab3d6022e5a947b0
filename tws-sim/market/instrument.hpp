#pragma once
// One tradable instrument of the simulated market, with the details TWS would
// report for it.
#include <string>

namespace sim {

struct Instrument {
  long long conId = 0;
  std::string symbol;
  std::string secType;  // STK, FUT, OPT
  std::string lastTradeDateOrContractMonth;
  double strike = 0.0;
  std::string right;  // "C" / "P" for options
  std::string multiplier;
  std::string exchange;         // where orders route: SMART, CME
  std::string primaryExchange;  // the listing exchange: NASDAQ, NYSE, ARCA
  std::string currency = "USD";
  std::string localSymbol;
  std::string tradingClass;
  std::string longName;
  std::string industry;
  std::string category;
  double basePrice = 0.0;      // the previous session's close
  double marketCap = 0.0;      // in US dollars; 0 for futures and options
  double avgVolume = 0.0;      // shares (or contracts) a day
  bool liveData = false;       // the simulated user subscribes to live data for it
  bool scannable = true;       // appears in stock scans
  bool hasFundamentals = true; // a company report exists

  double contractMultiplier() const;
};

// The price grid the instrument trades on.
inline double min_tick(const Instrument& instrument) { return instrument.secType == "FUT" ? 0.25 : 0.01; }

}  // namespace sim
