#pragma once
// The fixed list of instruments the simulator trades, and the look-ups TWS offers
// on it: completing a contract and searching symbols.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tws-sim/market/instrument.hpp"
#include "tws-sim/market/localized_text.hpp"

namespace sim {

// What a client asks for when it describes a contract; empty fields match anything.
struct ContractQuery {
  long long conId = 0;
  std::string symbol;
  std::string secType;
  std::string lastTradeDateOrContractMonth;
  double strike = 0.0;
  std::string right;
  std::string exchange;
  std::string primaryExchange;
  std::string currency;
  std::string localSymbol;
};

class Universe {
 public:
  // Long names as a TWS in that locale gives them.
  explicit Universe(TextLocale locale = TextLocale::English);

  const std::vector<Instrument>& instruments() const { return instruments_; }
  const Instrument* by_con_id(long long conId) const;
  const Instrument* by_symbol(std::string_view symbol, std::string_view secType = "STK") const;

  // Every instrument the description fits, as contract details answer them.
  std::vector<const Instrument*> complete(const ContractQuery& query) const;

  // Stocks whose symbol or name fits the pattern: symbol prefix first, then
  // symbols and names containing it. Punctuation counts as a blank, so "BRK.B"
  // finds "BRK B". At most 16 results, as TWS limits its own list.
  std::vector<const Instrument*> matching_symbols(std::string_view pattern) const;

 private:
  std::vector<Instrument> instruments_;
};

}  // namespace sim
