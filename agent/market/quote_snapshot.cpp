/*
 * Takes a quote snapshot. It resolves the payload's instrument with find_contract, opens a market
 * data subscription and waits two seconds while ticks arrive. It then copies the last, bid, ask,
 * close and volume into the reply and cancels the subscription.
 */
#include "agent/market/quote_snapshot.hpp"

#include <boost/json/object.hpp>

#include <chrono>

#include "agent/broker/find_contract.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/numbers.hpp"
#include "agent/runtime/pause.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

namespace json = boost::json;

broker::Awaitable<runtime::Reply> get_market_data(broker::BrokerClient& ib, const json::value& payload) {
  const json::value symbol = runtime::member_or(payload, "symbol", nullptr);
  runtime::say("💲 Fetching quote for " + runtime::render(symbol) + "...");

  auto resolved = co_await broker::find_contract(ib, payload);
  // A failed resolution's error reply is returned unchanged, before any subscription is opened.
  if (auto* error = std::get_if<runtime::Reply>(&resolved)) co_return std::move(*error);
  const broker::Contract& contract = std::get<broker::Contract>(resolved);

  const auto quote = ib.reqMktData(contract);
  // Ticks arrive on the event loop meanwhile; whatever has come by then is the snapshot.
  co_await runtime::pause(std::chrono::seconds(2));
  json::object data{
      {"symbol", symbol},
      {"last", runtime::safe_value(quote->currentPrice())},
      {"bid", runtime::safe_value(quote->bid)},
      {"ask", runtime::safe_value(quote->ask)},
      {"close", runtime::safe_value(quote->close)},
      {"volume", runtime::safe_value(quote->volume)},
  };
  // Cancelled only after every value has been copied into data, since the quote object is read up
  // to this point.
  ib.cancelMktData(contract);
  co_return json::object{{"type", "quote"}, {"data", std::move(data)}};
}

}  // namespace market
