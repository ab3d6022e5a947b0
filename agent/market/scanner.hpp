#pragma once
// scan_market: one market scan with a quote per row.
#include <boost/json/value.hpp>

#include "broker/broker_client.hpp"
#include "runtime/reply.hpp"

namespace market {

broker::Awaitable<runtime::Reply> run_scanner(broker::BrokerClient& ib, const boost::json::value& payload);

}  // namespace market
