#pragma once
// get_account_summary and get_pnl: the account summary rows TWS reports.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace broker {

Awaitable<runtime::Reply> get_account_summary(BrokerClient& ib, const boost::json::value& payload);
Awaitable<runtime::Reply> get_pnl(BrokerClient& ib, const boost::json::value& payload);

}  // namespace broker
