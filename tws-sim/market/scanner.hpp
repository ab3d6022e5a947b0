#pragma once
// The market scanner: ranks the scannable stocks of the live market by a scan
// code and drops those the filters exclude.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tws-sim/market/live_market.hpp"
#include "tws-sim/market/universe.hpp"

namespace sim {

struct ScanRequest {
  int numberOfRows = -1;  // -1: as many as TWS gives (50)
  std::string instrument;
  std::string locationCode;
  std::string scanCode;
  double abovePrice = 0.0;   // 0: no limit
  double aboveVolume = 0.0;
  std::vector<std::pair<std::string, std::string>> filters;  // tag, value
};

struct ScanError : std::runtime_error {
  ScanError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;
};

// The rows in rank order, the first ranked 0. Filters this simulator knows:
// usdMarketCapAbove (US dollars), avgVolumeAbove (shares a day), priceAbove
// (last price); other tags are accepted and ignored.
std::vector<const Instrument*> run_scan(const Universe& universe, const LiveMarket& market,
                                        const ScanRequest& request);

}  // namespace sim
