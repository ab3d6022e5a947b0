#pragma once
// Historical bars from the seeded market. A bar's prices are a pure function of
// the seed, the instrument and the time, so two requests for the same span give
// the same bars whatever else happened in between.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tws-sim/market/instrument.hpp"

namespace sim {

struct BarRequest {
  std::string endDateTime;  // "" = now
  std::string durationStr;  // "N S|D|W|M|Y"
  std::string barSizeSetting;
  std::string whatToShow;
  bool useRTH = true;
  int formatDate = 1;  // 1: text dates, 2: seconds since the epoch
};

struct Bar {
  std::string date;
  double open = 0, high = 0, low = 0, close = 0, volume = 0, wap = 0;
  int count = 0;
};

struct BarSeries {
  std::string start;
  std::string end;
  std::vector<Bar> bars;
};

// A request TWS would refuse; `code` and the message are TWS's.
struct BarRequestError : std::runtime_error {
  BarRequestError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;
};

// Where the market stands at an instant: the close of the last complete regular
// session (its daily bar's close), the open, high, low and volume of the
// session in progress (or, between sessions, of the one just closed), and the
// last price, all from the same path as the bars.
struct SessionSoFar {
  double previousClose = 0, open = 0, high = 0, low = 0, last = 0, volume = 0;
};

class BarHistory {
 public:
  explicit BarHistory(std::uint64_t seed) : seed_(seed) {}

  BarSeries bars(const Instrument& instrument, const BarRequest& request,
                 std::chrono::sys_seconds now) const;

  // The instrument's price at an instant of the seeded history, off the tick grid.
  double price_at(const Instrument& instrument, double unixSeconds) const;
  SessionSoFar session(const Instrument& instrument, std::chrono::sys_seconds at) const;

 private:
  std::uint64_t seed_;
};

}  // namespace sim
