#include "agent/backtest/backtest_action.hpp"

#include <boost/json/object.hpp>

#include <string>
#include <string_view>

#include "agent/backtest/bar_table_builder.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"
#include "vantrel/package.hpp"

namespace backtest {

namespace json = boost::json;

namespace {

// An error reply (TWS not linked, no contract) has no "data"; the failure says
// what the broker side answered rather than which member was missing.
const json::value& bar_rows(const json::value& history, const std::string& symbol) {
  if (const json::value* rows = runtime::find_member(history, "data")) return *rows;
  const json::value* error = runtime::find_member(history, "error");
  const std::string why = error && error->is_string() ? std::string(error->get_string()) : "the reply holds no bars";
  throw HistoricalDataError("historical data for " + symbol + ": " + why);
}

}  // namespace

boost::asio::awaitable<runtime::Reply> backtest_strategy(const json::value& payload,
                                                         const runtime::Dispatch& dispatch) {
  const json::value prompt = runtime::member_or(payload, "prompt", nullptr);
  runtime::say("⚙️ Running backtest...");

  // All three entry points are in hand before the first is called.
  const vantrel::Package& package = vantrel::package();
  const auto& parse_strategy = package.parse_strategy;
  const auto& make_config = package.make_config;
  const auto& make_engine = package.make_engine;

  const json::object fields = parse_strategy(prompt);
  const vantrel::StrategyConfig config = make_config(fields);

  const std::string_view action = "get_historical_data";
  json::object request{{"symbol", config.symbol}, {"duration", "1 Y"}, {"candle_size", config.timeframe}};
  const json::value history = co_await dispatch(action, std::move(request));
  const vantrel::BarTable bars = bar_table_from_rows(bar_rows(history, config.symbol));

  const vantrel::BacktestEngine engine = make_engine(config);
  co_return json::object{{"type", "backtest"}, {"data", engine.run(bars)}};
}

}  // namespace backtest
