#pragma once
// The "simple" structure of place_order: one market, limit, stop, stop-limit or
// trailing-stop order.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace orders {

broker::Awaitable<runtime::Reply> place_simple_order(broker::BrokerClient& ib, const boost::json::value& payload,
                                                     const broker::Contract& contract,
                                                     const boost::json::value& order_type);

}  // namespace orders
