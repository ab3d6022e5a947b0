#pragma once
// The broker's own records as the agent sees them. Field names follow the broker
// API so that a reader can match them with its documentation.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace broker {

// The broker API marks "not set" numeric fields with the largest value of the type;
// such fields travel as empty text on the wire.
inline constexpr double UNSET_DOUBLE = std::numeric_limits<double>::max();
inline constexpr int UNSET_INTEGER = std::numeric_limits<int>::max();

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Contract {
  long long conId = 0;
  std::string symbol;
  std::string secType;
  std::string lastTradeDateOrContractMonth;
  double strike = 0.0;
  std::string right;
  std::string multiplier;
  std::string exchange;
  std::string primaryExchange;
  std::string currency;
  std::string localSymbol;
  std::string tradingClass;
};

struct Order {
  int orderId = 0;
  int clientId = 0;
  long long permId = 0;
  std::string action;
  double totalQuantity = UNSET_DOUBLE;  // a decimal on the wire; unset travels as ""
  std::string orderType;
  double lmtPrice = UNSET_DOUBLE;
  double auxPrice = UNSET_DOUBLE;  // stop price, or the trailing amount of TRAIL
  std::string tif;
  std::string ocaGroup;
  int ocaType = 0;
  int parentId = 0;
  bool transmit = true;
  double trailingPercent = UNSET_DOUBLE;
  std::string account;
};

struct OrderStatus {
  std::string status;
  double filled = 0.0;
  double remaining = 0.0;
  double avgFillPrice = 0.0;
};

// Shared between the client (which applies TWS's status updates to it) and the
// handler that placed the order.
struct OrderHandle {
  Contract contract;
  Order order;
  std::optional<OrderStatus> orderStatus;
};

// Filled by the client as ticks arrive; every value is NaN until TWS sends it.
struct LiveQuote {
  Contract contract;
  double bid = NaN;
  double ask = NaN;
  double last = NaN;
  double close = NaN;
  double volume = NaN;
  double currentPrice() const;
};

struct PositionRow {
  std::string account;
  Contract contract;
  double position = 0.0;
  double avgCost = 0.0;
};

struct AccountSummaryRow {
  std::string account;
  std::string tag;
  std::string value;
  std::string currency;
};

struct SymbolMatch {
  Contract contract;
};

struct ContractDetails {
  Contract contract;
  std::string longName;
  std::string timeZoneId;
};

struct ScanRow {
  int rank = 0;  // from 0
  std::optional<ContractDetails> contractDetails;
};

struct HistoricalBar {
  std::string date;  // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS+HH:MM"
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
  double volume = 0.0;
};

// The arguments of a historical bar request, in the broker API's own terms.
// A duration or bar size that the request gave as null stays absent.
struct BarRequest {
  std::string endDateTime;
  std::optional<std::string> durationStr;
  std::optional<std::string> barSizeSetting;
  std::string whatToShow;
  bool useRTH = true;
  int formatDate = 1;
};

struct ScannerSubscription {
  int numberOfRows = -1;
  std::string instrument;
  std::string locationCode;
  std::string scanCode;
};

struct TagValue {
  std::string tag;
  std::string value;
};

}  // namespace broker
