#pragma once
// get_fundamentals: the fundamentals snapshot report of a stock.
#include <boost/json/value.hpp>

#include "broker/broker_client.hpp"
#include "runtime/reply.hpp"

namespace market {

broker::Awaitable<runtime::Reply> get_fundamentals(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace market
