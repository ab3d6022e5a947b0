#pragma once
// get_historical_data: bars of one instrument as plain rows.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace market {

broker::Awaitable<runtime::Reply> get_historical_data(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace market
