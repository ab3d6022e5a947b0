#include "backtest/backtest_action.hpp"

#include <boost/json/object.hpp>

#include <string_view>

#include "backtest/bar_table_builder.hpp"
#include "runtime/console.hpp"
#include "runtime/payload.hpp"
#include "vantrel/package.hpp"

namespace backtest {

namespace json = boost::json;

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
  // Direct lookup: an error reply has no "data", and the failure propagates.
  const vantrel::BarTable bars = bar_table_from_rows(runtime::member(history, "data"));

  const vantrel::BacktestEngine engine = make_engine(config);
  co_return json::object{{"type", "backtest"}, {"data", engine.run(bars)}};
}

}  // namespace backtest
