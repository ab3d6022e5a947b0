#pragma once
// The broker order records the agent builds; every other field keeps the broker's
// default.
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

#include "twsclient/broker/records.hpp"

namespace orders {

broker::Order market_order(std::string action, double quantity);
broker::Order limit_order(std::string action, double quantity, double limit_price);
broker::Order stop_order(std::string action, double quantity, double stop_price);
// The broker's code for a stop-limit order is "STP LMT", with a space.
broker::Order stop_limit_order(std::string action, double quantity, double stop_price, double limit_price);

// The side and size of an order as `source` (the payload, or one entry of an OCA
// list) gives them; missing ones reach the broker unset.
std::string order_action(const boost::json::value& source);
double order_quantity(const boost::json::value& source);

// An OCA group's name: `prefix` followed by the whole seconds since the Unix epoch,
// so orders grouped within the same second share a name.
std::string group_name(std::string_view prefix);

}  // namespace orders
