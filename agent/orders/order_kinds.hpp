#pragma once
// The broker order records the agent builds; every other field keeps the broker's
// default.
#include <string>

#include "twsclient/broker/records.hpp"

namespace orders {

broker::Order market_order(std::string action, double quantity);
broker::Order limit_order(std::string action, double quantity, double limit_price);
broker::Order stop_order(std::string action, double quantity, double stop_price);
// The broker's code for a stop-limit order is "STP LMT", with a space.
broker::Order stop_limit_order(std::string action, double quantity, double stop_price, double limit_price);

}  // namespace orders
