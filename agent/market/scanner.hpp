#pragma once
// scan_market: one market scan with a quote per row.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace market {

broker::Awaitable<runtime::Reply> run_scanner(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace market
