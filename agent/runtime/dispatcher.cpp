#include "agent/runtime/dispatcher.hpp"

#include <boost/json/string.hpp>

#include <string_view>

#include "agent/backtest/backtest_action.hpp"
#include "agent/broker/account_actions.hpp"
#include "agent/broker/connection_actions.hpp"
#include "agent/broker/position_actions.hpp"
#include "agent/market/fundamentals.hpp"
#include "agent/market/historical_bars.hpp"
#include "agent/market/quote_snapshot.hpp"
#include "agent/market/scanner.hpp"
#include "agent/orders/cancel_actions.hpp"
#include "agent/orders/place_order.hpp"

namespace runtime {

namespace json = boost::json;

namespace {

// The inner call's frame owns its action and payload: the caller's temporaries are
// gone by the time the awaitable runs.
boost::asio::awaitable<Reply> dispatch_owned(broker::BrokerClient& ib, json::value action, json::value payload) {
  co_return co_await handle_action(ib, action, payload);
}

}  // namespace

// Each handler prints its own first line and runs its own link guard where the
// action needs one; only scan_market is guarded here, before the scanner starts.
boost::asio::awaitable<Reply> handle_action(broker::BrokerClient& ib, const json::value& action,
                                            const json::value& payload) {
  const json::string* text = action.if_string();
  if (!text) co_return nullptr;
  const std::string_view name = *text;

  if (name == "connect_ibkr") co_return co_await broker::connect_ibkr(ib, payload);
  if (name == "disconnect") co_return co_await broker::disconnect(ib, payload);
  if (name == "get_account_summary") co_return co_await broker::get_account_summary(ib, payload);
  if (name == "get_pnl") co_return co_await broker::get_pnl(ib, payload);
  if (name == "get_positions") co_return co_await broker::get_positions(ib, payload);
  if (name == "get_open_orders") co_return co_await broker::get_open_orders(ib, payload);
  if (name == "cancel_order") co_return co_await orders::cancel_order(ib, payload);
  if (name == "cancel_all_orders") co_return co_await orders::cancel_all_orders(ib, payload);
  if (name == "place_order") co_return co_await orders::place_order(ib, payload);
  if (name == "get_historical_data") co_return co_await market::get_historical_data(ib, payload);
  if (name == "get_market_data") co_return co_await market::get_market_data(ib, payload);
  if (name == "get_fundamentals") co_return co_await market::get_fundamentals(ib, payload);
  if (name == "scan_market") {
    if (!ib.isConnected()) co_return not_connected_reply();
    co_return co_await market::run_scanner(ib, payload);
  }
  if (name == "backtest_strategy") {
    // The backtest fetches its bars through this same table, on the same client.
    const Dispatch dispatch = [&ib](std::string_view inner_action, json::value inner_payload) {
      return dispatch_owned(ib, json::value(json::string(inner_action)), std::move(inner_payload));
    };
    co_return co_await backtest::backtest_strategy(payload, dispatch);
  }
  co_return nullptr;
}

}  // namespace runtime
