#pragma once
// Message ids the simulator handles beyond those our TWS client speaks (see
// wire/message_ids.hpp): account updates, executions, profit and loss,
// completed orders and the global cancel, which other clients use.

namespace sim::protocol::ids {

namespace out {  // client -> TWS
inline constexpr int REQ_ACCOUNT_DATA = 6;
inline constexpr int REQ_EXECUTIONS = 7;
inline constexpr int REQ_GLOBAL_CANCEL = 58;
inline constexpr int REQ_ACCOUNT_UPDATES_MULTI = 76;
inline constexpr int CANCEL_ACCOUNT_UPDATES_MULTI = 77;
inline constexpr int REQ_PNL = 92;
inline constexpr int CANCEL_PNL = 93;
inline constexpr int REQ_PNL_SINGLE = 94;
inline constexpr int CANCEL_PNL_SINGLE = 95;
inline constexpr int REQ_COMPLETED_ORDERS = 99;
}  // namespace out

namespace in {  // TWS -> client
inline constexpr int ACCT_VALUE = 6;
inline constexpr int PORTFOLIO_VALUE = 7;
inline constexpr int ACCT_UPDATE_TIME = 8;
inline constexpr int EXECUTION_DATA = 11;
inline constexpr int ACCT_DOWNLOAD_END = 54;
inline constexpr int EXECUTION_DATA_END = 55;
inline constexpr int TICK_SNAPSHOT_END = 57;
inline constexpr int COMMISSION_REPORT = 59;
inline constexpr int ACCOUNT_UPDATE_MULTI = 73;
inline constexpr int ACCOUNT_UPDATE_MULTI_END = 74;
inline constexpr int PNL = 94;
inline constexpr int PNL_SINGLE = 95;
inline constexpr int COMPLETED_ORDER = 101;
inline constexpr int COMPLETED_ORDERS_END = 102;
}  // namespace in

}  // namespace sim::protocol::ids
