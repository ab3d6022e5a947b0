#pragma once
// handle_action: the one entry into the actions, by exact action name.
#include <boost/json/value.hpp>

#include "broker/broker_client.hpp"
#include "runtime/reply.hpp"

namespace runtime {

boost::asio::awaitable<Reply> handle_action(broker::BrokerClient& ib, const boost::json::value& action,
                                            const boost::json::value& payload);

}  // namespace runtime
