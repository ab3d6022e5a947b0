/*
 * Entry point for placing an order. It checks the connection, refuses texts that hold NUL and
 * resolves the contract, then dispatches on order_structure to the simple, bracket or OCA builder.
 * The contract is looked up before the structure is checked, so an unknown structure still goes
 * through a contract search and then yields a null reply.
 */
#include "agent/orders/place_order.hpp"

#include <fmt/format.h>

#include <variant>

#include "agent/broker/find_contract.hpp"
#include "agent/orders/bracket_order.hpp"
#include "agent/orders/oca_order.hpp"
#include "agent/orders/simple_order.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/payload.hpp"

namespace orders {

namespace json = boost::json;

broker::Awaitable<runtime::Reply> place_order(broker::BrokerClient& ib, const json::value& payload) {
  runtime::say("⚙️ Placing order: " + runtime::render(payload));
  if (!ib.isConnected()) co_return runtime::not_connected_reply();
  // The broker's wire separates fields with NUL: a text holding one could smuggle
  // fields into a request, so such a request is refused before anything is sent.
  runtime::refuse_nul_texts(payload);

  // order_type is used only by the simple structure; bracket entries are always limit orders and
  // OCA entries carry their own types.
  const json::value order_type = runtime::member_or(payload, "order_type", "MKT");
  const json::value structure = runtime::member_or(payload, "order_structure", "simple");

  auto found = co_await broker::find_contract(ib, payload);
  if (auto* not_found = std::get_if<runtime::Reply>(&found)) co_return std::move(*not_found);
  const broker::Contract& contract = std::get<broker::Contract>(found);
  runtime::say(fmt::format("✅ Found contract: {} @ {}", contract.symbol, contract.exchange));

  const json::string* name = structure.if_string();
  if (name && *name == "simple") co_return co_await place_simple_order(ib, payload, contract, order_type);
  if (name && *name == "bracket") co_return co_await place_bracket_order(ib, payload, contract);
  if (name && *name == "oca") co_return co_await place_oca_order(ib, payload, contract);
  co_return nullptr;
}

}  // namespace orders
