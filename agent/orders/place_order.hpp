#pragma once
// place_order: simple, bracket and one-cancels-all orders.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace orders {

broker::Awaitable<runtime::Reply> place_order(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace orders
