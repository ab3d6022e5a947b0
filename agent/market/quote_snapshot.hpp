#pragma once
// get_market_data: a two-second quote snapshot.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace market {

broker::Awaitable<runtime::Reply> get_market_data(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace market
