#pragma once
// The "bracket" structure of place_order: a limit entry with a take-profit and a
// stop-loss leg in one one-cancels-all group.
#include <boost/json/value.hpp>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace orders {

broker::Awaitable<runtime::Reply> place_bracket_order(broker::BrokerClient& ib, const boost::json::value& payload,
                                                      const broker::Contract& contract);

}  // namespace orders
