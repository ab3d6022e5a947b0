#include "agent/runtime/dispatcher.hpp"

#include <boost/json/string.hpp>

#include <string_view>
#include <utility>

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

using Handler = boost::asio::awaitable<Reply> (*)(broker::BrokerClient&, const json::value&);

// Each handler prints its own first line and runs its own link guard where the
// action needs one.
constexpr std::pair<std::string_view, Handler> HANDLERS[] = {
    {"connect_ibkr", broker::connect_ibkr},
    {"disconnect", broker::disconnect},
    {"get_account_summary", broker::get_account_summary},
    {"get_pnl", broker::get_pnl},
    {"get_positions", broker::get_positions},
    {"get_open_orders", broker::get_open_orders},
    {"cancel_order", orders::cancel_order},
    {"cancel_all_orders", orders::cancel_all_orders},
    {"place_order", orders::place_order},
    {"get_historical_data", market::get_historical_data},
    {"get_market_data", market::get_market_data},
    {"get_fundamentals", market::get_fundamentals},
    {"scan_market", market::run_scanner},
};

}  // namespace

boost::asio::awaitable<Reply> handle_action(broker::BrokerClient& ib, const json::value& action,
                                            const json::value& payload) {
  const json::string* text = action.if_string();
  if (!text) co_return nullptr;
  const std::string_view name = *text;

  for (const auto& [handled, handler] : HANDLERS)
    if (name == handled) co_return co_await handler(ib, payload);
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
