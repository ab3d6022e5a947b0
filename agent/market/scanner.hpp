#pragma once
// scan_market: one market scan with a quote per row.
#include <boost/json/value.hpp>

#include <cstddef>

#include "agent/runtime/reply.hpp"
#include "twsclient/broker/broker_client.hpp"

namespace market {

broker::Awaitable<runtime::Reply> run_scanner(broker::BrokerClient& ib, const boost::json::value& payload);

// How many rows of a result a request's count takes, with the meaning a count has
// when slicing a list from its start: null takes all, a negative -n all but the
// last n, a count above the size all. Throws runtime::PayloadError when the count
// is not an integer (text, 5.0, true).
std::size_t rows_taken(const boost::json::value& count, std::size_t available);

// A scan row's change against the previous close, in percent to two places; null
// unless the close is above zero and the last price is known and not zero.
boost::json::value change_percent(double last, double close);

}  // namespace market
