#pragma once
// The "oca" structure of place_order: a list of limit and market orders in one
// one-cancels-all group.
#include <boost/json/value.hpp>

#include <vector>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace orders {

// Stamps the orders as one group named "OCA_{seconds}" with ocaType 1; only the
// last is transmitted, which releases the others. Places nothing.
std::vector<broker::Order> create_oca_order(std::vector<broker::Order> orders);

broker::Awaitable<runtime::Reply> place_oca_order(broker::BrokerClient& ib, const boost::json::value& payload,
                                                  const broker::Contract& contract);

}  // namespace orders
