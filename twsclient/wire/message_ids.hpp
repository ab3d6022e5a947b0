#pragma once
// Message ids of the TWS socket protocol, as the public API documentation lists them:
// those our client speaks, and those the simulator also answers for other clients
// (account updates, executions, profit and loss, completed orders, the global cancel).

namespace tws::wire {

// The one server version this client speaks: sizes travel as decimals (163),
// cancels carry the manual-cancel time (169), contract details name their time
// zone (174). TWS answers the handshake with this version or refuses.
inline constexpr int kServerVersion = 176;

namespace out {  // client -> TWS
inline constexpr int REQ_MKT_DATA = 1;
inline constexpr int CANCEL_MKT_DATA = 2;
inline constexpr int PLACE_ORDER = 3;
inline constexpr int CANCEL_ORDER = 4;
inline constexpr int REQ_OPEN_ORDERS = 5;
inline constexpr int REQ_ACCOUNT_DATA = 6;
inline constexpr int REQ_EXECUTIONS = 7;
inline constexpr int REQ_IDS = 8;
inline constexpr int REQ_CONTRACT_DATA = 9;
inline constexpr int REQ_AUTO_OPEN_ORDERS = 15;
inline constexpr int REQ_ALL_OPEN_ORDERS = 16;
inline constexpr int REQ_HISTORICAL_DATA = 20;
inline constexpr int REQ_SCANNER_SUBSCRIPTION = 22;
inline constexpr int CANCEL_SCANNER_SUBSCRIPTION = 23;
inline constexpr int CANCEL_HISTORICAL_DATA = 25;
inline constexpr int REQ_FUNDAMENTAL_DATA = 52;
inline constexpr int CANCEL_FUNDAMENTAL_DATA = 53;
inline constexpr int REQ_GLOBAL_CANCEL = 58;
inline constexpr int REQ_MARKET_DATA_TYPE = 59;
inline constexpr int REQ_POSITIONS = 61;
inline constexpr int REQ_ACCOUNT_SUMMARY = 62;
inline constexpr int CANCEL_ACCOUNT_SUMMARY = 63;
inline constexpr int CANCEL_POSITIONS = 64;
inline constexpr int START_API = 71;
inline constexpr int REQ_ACCOUNT_UPDATES_MULTI = 76;
inline constexpr int CANCEL_ACCOUNT_UPDATES_MULTI = 77;
inline constexpr int REQ_MATCHING_SYMBOLS = 81;
inline constexpr int REQ_PNL = 92;
inline constexpr int CANCEL_PNL = 93;
inline constexpr int REQ_PNL_SINGLE = 94;
inline constexpr int CANCEL_PNL_SINGLE = 95;
inline constexpr int REQ_COMPLETED_ORDERS = 99;
}  // namespace out

namespace in {  // TWS -> client
inline constexpr int TICK_PRICE = 1;
inline constexpr int TICK_SIZE = 2;
inline constexpr int ORDER_STATUS = 3;
inline constexpr int ERR_MSG = 4;
inline constexpr int OPEN_ORDER = 5;
inline constexpr int ACCT_VALUE = 6;
inline constexpr int PORTFOLIO_VALUE = 7;
inline constexpr int ACCT_UPDATE_TIME = 8;
inline constexpr int NEXT_VALID_ID = 9;
inline constexpr int CONTRACT_DATA = 10;
inline constexpr int EXECUTION_DATA = 11;
inline constexpr int MANAGED_ACCTS = 15;
inline constexpr int HISTORICAL_DATA = 17;
inline constexpr int SCANNER_DATA = 20;
inline constexpr int TICK_GENERIC = 45;
inline constexpr int TICK_STRING = 46;
inline constexpr int CURRENT_TIME = 49;
inline constexpr int FUNDAMENTAL_DATA = 51;
inline constexpr int CONTRACT_DATA_END = 52;
inline constexpr int OPEN_ORDER_END = 53;
inline constexpr int ACCT_DOWNLOAD_END = 54;
inline constexpr int EXECUTION_DATA_END = 55;
inline constexpr int TICK_SNAPSHOT_END = 57;
inline constexpr int MARKET_DATA_TYPE = 58;
inline constexpr int COMMISSION_REPORT = 59;
inline constexpr int POSITION = 61;
inline constexpr int POSITION_END = 62;
inline constexpr int ACCOUNT_SUMMARY = 63;
inline constexpr int ACCOUNT_SUMMARY_END = 64;
inline constexpr int ACCOUNT_UPDATE_MULTI = 73;
inline constexpr int ACCOUNT_UPDATE_MULTI_END = 74;
inline constexpr int SYMBOL_SAMPLES = 79;
inline constexpr int TICK_REQ_PARAMS = 81;
inline constexpr int PNL = 94;
inline constexpr int PNL_SINGLE = 95;
inline constexpr int COMPLETED_ORDER = 101;
inline constexpr int COMPLETED_ORDERS_END = 102;
inline constexpr int HISTORICAL_SCHEDULE = 106;
}  // namespace in

}  // namespace tws::wire
