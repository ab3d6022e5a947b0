#pragma once
#include <boost/json/value.hpp>

namespace market {

// A scan row's change against the previous close, in percent to two places; null
// unless the close is above zero and the last price is known and not zero.
boost::json::value change_percent(double last, double close);

}  // namespace market
