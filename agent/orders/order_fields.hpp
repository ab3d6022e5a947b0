#pragma once
// The side and size of an order as a request gives them. Missing ones reach the
// broker unset; values of another kind throw std::invalid_argument.
#include <boost/json/value.hpp>

#include <string>

namespace orders {

// "action" of `source` (the payload, or one entry of an OCA list).
std::string order_action(const boost::json::value& source);
// "quantity" of `source`.
double order_quantity(const boost::json::value& source);

}  // namespace orders
