#pragma once
// The messages the simulator sends, laid out as TWS sends them at the pinned
// server version. Each returns one framed message ready for the socket.
#include <string>
#include <vector>

#include "tws-sim/account/ledger.hpp"
#include "tws-sim/market/bar_history.hpp"
#include "tws-sim/market/instrument.hpp"
#include "tws-sim/market/live_market.hpp"
#include "tws-sim/orders/execution.hpp"
#include "tws-sim/orders/sim_order.hpp"

namespace sim::protocol {

// Tick types of the market-data stream.
namespace tick {
inline constexpr int BID = 1, ASK = 2, LAST = 4, HIGH = 6, LOW = 7, VOLUME = 8, CLOSE = 9, OPEN = 14;
inline constexpr int DELAYED_BID = 66, DELAYED_ASK = 67, DELAYED_LAST = 68, DELAYED_HIGH = 72, DELAYED_LOW = 73,
                     DELAYED_VOLUME = 74, DELAYED_CLOSE = 75, DELAYED_OPEN = 76;
}  // namespace tick

// The handshake answer: the chosen version and the connection time. Unlike every
// later message it is not a message id and fields.
std::string server_hello(int serverVersion, const std::string& connectionTime);

std::string next_valid_id(int orderId);
std::string managed_accounts(const std::string& accounts);
// id -1 for notices that belong to no request.
std::string error_message(int id, int code, const std::string& text);

std::string contract_data(int reqId, const Instrument& instrument);
std::string contract_data_end(int reqId);
std::string symbol_samples(int reqId, const std::vector<const Instrument*>& matches);

std::string account_summary(int reqId, const std::string& account, const std::string& tag, const std::string& value,
                            const std::string& currency);
std::string account_summary_end(int reqId);
std::string position(const std::string& account, const Instrument& instrument, double quantity, double avgCost);
std::string position_end();

// reqAccountUpdates: values, portfolio rows, the time of the update, the end.
std::string account_value(const std::string& key, const std::string& value, const std::string& currency,
                          const std::string& account);
std::string portfolio_value(const Position& position, const PositionValue& value, const std::string& account);
std::string account_update_time(const std::string& hoursMinutes);
std::string account_download_end(const std::string& account);
std::string account_update_multi(int reqId, const std::string& account, const std::string& modelCode,
                                 const std::string& key, const std::string& value, const std::string& currency);
std::string account_update_multi_end(int reqId);
std::string pnl(int reqId, const AccountPnl& pnl);
std::string pnl_single(int reqId, double quantity, const PositionValue& value, double realized);

// reqId -1 for the report of a fill as it happens.
std::string execution_data(int reqId, const Execution& execution);
std::string execution_data_end(int reqId);
std::string commission_report(const Execution& execution);

std::string completed_order(const SimOrder& order);
std::string completed_orders_end();

std::string open_order(const SimOrder& order);
std::string order_status(const SimOrder& order);
std::string open_order_end();

std::string market_data_type(int reqId, int marketDataType);
std::string tick_req_params(int reqId, double minTick, const std::string& bboExchange);
std::string tick_price(int reqId, int tickType, double price, double size);
std::string tick_size(int reqId, int tickType, double size);
std::string tick_snapshot_end(int reqId);

std::string historical_data(int reqId, const BarSeries& series);
std::string fundamental_data(int reqId, const std::string& report);
std::string scanner_data(int reqId, const std::vector<const Instrument*>& rows);

}  // namespace sim::protocol
