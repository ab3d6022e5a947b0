#pragma once
// connect_ibkr and disconnect: open and close the link to TWS.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace broker {

Awaitable<runtime::Reply> connect_ibkr(BrokerClient& ib, const boost::json::value& payload);
Awaitable<runtime::Reply> disconnect(BrokerClient& ib, const boost::json::value& payload);

}  // namespace broker
