#pragma once
// The simulator's command line, fault switches included.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tws-sim/market/localized_text.hpp"

namespace sim {

// A misbehaviour tests ask for, tied to one kind of request (its journal name,
// e.g. "placeOrder").
struct Fault {
  enum class Kind { DropOn, Delay, Ignore, Error, Malformed };
  Kind kind = Kind::Ignore;
  std::string request;
  int millis = 0;      // Delay
  int code = 0;        // Error
  std::string text;    // Error
};

struct Options {
  unsigned short port = 7497;
  std::uint64_t seed = 1;
  int serverVersion = 176;
  std::string journalPath;
  int tickMillis = 250;
  bool flat = false;  // start without positions
  std::string account = "DU1234567";
  long dropAfter = 0;  // close each link after this many received messages; 0: never
  std::vector<Fault> faults;
  // The market's clock starts here instead of now: the same seed and start give
  // the same session, quotes and bars alike.
  std::optional<std::chrono::sys_seconds> start;
  TextLocale textLocale = TextLocale::English;  // as a TWS set to that language words its texts
  bool help = false;  // print the usage and exit

  const Fault* fault(Fault::Kind kind, std::string_view request) const;
};

// Throws std::invalid_argument naming the bad switch.
Options parse_options(const std::vector<std::string>& args);
std::string usage();

}  // namespace sim
