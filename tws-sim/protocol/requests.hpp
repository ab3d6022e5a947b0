#pragma once
// The client messages the simulator answers, decoded as a client at the pinned
// server version sends them.
#include <boost/json/object.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/scanner.hpp"
#include "tws-sim/market/universe.hpp"
#include "tws-sim/orders/sim_order.hpp"

namespace sim::protocol {

struct StartApi {
  int clientId = 0;
};
struct RequestIds {};
struct ContractDataRequest {
  int reqId = 0;
  ContractQuery contract;
};
struct MatchingSymbolsRequest {
  int reqId = 0;
  std::string pattern;
};
struct AccountSummaryRequest {
  int reqId = 0;
  std::string group;
  std::string tags;
};
struct AccountSummaryCancel {
  int reqId = 0;
};
struct PositionsRequest {};
struct PositionsCancel {};
struct OpenOrdersRequest {
  enum class Scope { Own, All, Auto } scope = Scope::Own;
  bool autoBind = false;
};
struct MarketDataTypeRequest {
  int marketDataType = 1;
};
struct MarketDataRequest {
  int reqId = 0;
  ContractQuery contract;
  std::string genericTicks;
  bool snapshot = false;
};
struct MarketDataCancel {
  int reqId = 0;
};
struct HistoricalDataRequest {
  int reqId = 0;
  ContractQuery contract;
  BarRequest bars;
  bool keepUpToDate = false;
};
struct HistoricalDataCancel {
  int reqId = 0;
};
struct FundamentalDataRequest {
  int reqId = 0;
  ContractQuery contract;
  std::string reportType;
};
struct FundamentalDataCancel {
  int reqId = 0;
};
struct ScannerRequest {
  int reqId = 0;
  ScanRequest scan;
};
struct ScannerCancel {
  int reqId = 0;
};
struct PlaceOrderRequest {
  int orderId = 0;
  ContractQuery contract;
  OrderTicket ticket;  // without its instrument, which the session resolves
};
struct CancelOrderRequest {
  int orderId = 0;
  std::string manualOrderCancelTime;
};
struct AccountUpdatesRequest {
  bool subscribe = false;
  std::string account;
};
struct AccountUpdatesMultiRequest {
  int reqId = 0;
  std::string account;
  std::string modelCode;
  bool ledgerAndNlv = false;  // only the cash balances and the net liquidation
};
struct AccountUpdatesMultiCancel {
  int reqId = 0;
};
struct PnlRequest {
  int reqId = 0;
  std::string account;
  std::string modelCode;
};
struct PnlCancel {
  int reqId = 0;
};
struct PnlSingleRequest {
  int reqId = 0;
  std::string account;
  std::string modelCode;
  long long conId = 0;
};
struct PnlSingleCancel {
  int reqId = 0;
};
// Empty texts and a client id of 0 match every execution.
struct ExecutionFilter {
  int clientId = 0;
  std::string account;
  std::string time;  // "YYYYMMDD HH:MM:SS": executions at or after it
  std::string symbol;
  std::string secType;
  std::string exchange;
  std::string side;  // BUY, SELL
};
struct ExecutionsRequest {
  int reqId = 0;
  ExecutionFilter filter;
};
struct CompletedOrdersRequest {
  bool apiOnly = false;
};
struct GlobalCancelRequest {};
struct UnknownMessage {
  int messageId = 0;
};

using Request = std::variant<StartApi, RequestIds, ContractDataRequest, MatchingSymbolsRequest, AccountSummaryRequest,
                             AccountSummaryCancel, PositionsRequest, PositionsCancel, OpenOrdersRequest,
                             MarketDataTypeRequest, MarketDataRequest, MarketDataCancel, HistoricalDataRequest,
                             HistoricalDataCancel, FundamentalDataRequest, FundamentalDataCancel, ScannerRequest,
                             ScannerCancel, PlaceOrderRequest, CancelOrderRequest, AccountUpdatesRequest,
                             AccountUpdatesMultiRequest, AccountUpdatesMultiCancel, PnlRequest, PnlCancel,
                             PnlSingleRequest, PnlSingleCancel, ExecutionsRequest, CompletedOrdersRequest,
                             GlobalCancelRequest, UnknownMessage>;

struct Decoded {
  Request request;
  boost::json::object journal;  // {"msg": name, field: value, ...}
};

// Throws tws::wire::WireError when the message is shorter than its kind needs.
Decoded decode_request(std::string_view payload);

// The request's name in the journal and in fault switches ("placeOrder", ...).
std::string request_name(int messageId);

}  // namespace sim::protocol
