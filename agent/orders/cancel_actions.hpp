/*
 * Declares the cancel handlers for one order and for every open order; both take the client and a
 * payload and yield a Reply.
 */
#pragma once
// cancel_order and cancel_all_orders: withdraw open orders.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace orders {

broker::Awaitable<runtime::Reply> cancel_order(broker::BrokerClient& ib, const boost::json::value& payload);
broker::Awaitable<runtime::Reply> cancel_all_orders(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace orders
