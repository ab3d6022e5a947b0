#pragma once
// get_fundamentals: the fundamentals snapshot report of a stock.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace market {

broker::Awaitable<runtime::Reply> get_fundamentals(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace market
