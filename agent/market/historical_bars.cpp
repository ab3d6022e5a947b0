#include "agent/market/historical_bars.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/broker/find_contract.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

namespace json = boost::json;

namespace {

// A duration or bar size goes to the broker as written, unchecked: the default only
// when the member is absent; a null goes as null, a number as its JSON text.
std::optional<std::string> broker_text(const json::value& payload, std::string_view name, std::string_view fallback) {
  const json::value* found = runtime::find_member(payload, name);
  if (!found) return std::string(fallback);
  if (found->is_null()) return std::nullopt;
  return runtime::text_field(*found, name);
}

broker::BarRequest bar_request(const json::value& payload) {
  broker::BarRequest request;
  request.endDateTime = "";  // the span ends now
  request.durationStr = broker_text(payload, "duration", "30 D");
  request.barSizeSetting = broker_text(payload, "candle_size", "30 mins");
  request.whatToShow = "ADJUSTED_LAST";
  request.useRTH = true;
  request.formatDate = 1;  // bar times as date texts, not epoch seconds
  return request;
}

// A year of minute bars is about 100,000 rows: every container is sized once.
json::array bar_rows(std::vector<broker::HistoricalBar>& bars) {
  json::array rows;
  rows.reserve(bars.size());
  for (broker::HistoricalBar& bar : bars) {
    json::object row(rows.storage());
    row.reserve(6);
    row.emplace("date", json::string(std::move(bar.date), rows.storage()));
    row.emplace("open", bar.open);
    row.emplace("high", bar.high);
    row.emplace("low", bar.low);
    row.emplace("close", bar.close);
    row.emplace("volume", bar.volume);
    rows.emplace_back(std::move(row));
  }
  return rows;
}

}  // namespace

broker::Awaitable<runtime::Reply> get_historical_data(broker::BrokerClient& ib, const json::value& payload) {
  runtime::say("⚙️ Getting historical data for " + runtime::render(runtime::member_or(payload, "symbol", nullptr)));
  if (!ib.isConnected()) co_return runtime::not_connected_reply();

  auto resolved = co_await broker::find_contract(ib, payload);
  if (auto* error = std::get_if<runtime::Reply>(&resolved)) co_return std::move(*error);
  const broker::Contract& contract = std::get<broker::Contract>(resolved);
  // A span or size with no written form (a list, an object) fails before the bars are asked for.
  broker::BarRequest request = bar_request(payload);

  std::vector<broker::HistoricalBar> bars = co_await ib.requestHistoricalBars(contract, std::move(request));
  json::array rows = bar_rows(bars);

  json::object reply;
  reply.reserve(3);
  reply.emplace("type", "historical");
  reply.emplace("symbol", runtime::member(payload, "symbol"));
  reply.emplace("data", std::move(rows));
  co_return reply;
}

}  // namespace market
