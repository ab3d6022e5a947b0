#pragma once
// get_positions and get_open_orders: what the client currently knows, at once.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace broker {

Awaitable<runtime::Reply> get_positions(BrokerClient& ib, const boost::json::value& payload);
Awaitable<runtime::Reply> get_open_orders(BrokerClient& ib, const boost::json::value& payload);

}  // namespace broker
