#pragma once
// handle_action: the one entry into the actions, by exact action name.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace runtime {

boost::asio::awaitable<Reply> handle_action(broker::BrokerClient& ib, const boost::json::value& action,
                                            const boost::json::value& payload);

}  // namespace runtime
