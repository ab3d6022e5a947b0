#pragma once
// place_order: simple, bracket and one-cancels-all orders.
#include <boost/json/value.hpp>

#include "broker/broker_client.hpp"
#include "runtime/reply.hpp"

namespace orders {

broker::Awaitable<runtime::Reply> place_order(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace orders
