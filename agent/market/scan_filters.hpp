#pragma once
// The optional filters of a scan request, as the broker's tag/value pairs.
#include <boost/json/value.hpp>

#include <string>
#include <vector>

#include "twsclient/broker/records.hpp"

namespace market {

// "market_cap_above", "avg_volume_above" and "price_above", in that order, each
// only when the payload carries a non-empty value for it.
std::vector<broker::TagValue> scan_filters(const boost::json::value& payload);

// The text a filter value travels as: text unchanged, integers as digits, other
// numbers in their shortest form, NaN and the infinities as nan, inf and -inf.
// true, lists and objects mean nothing to the broker's scanner and are refused
// (runtime::PayloadError) rather than sent as some made-up text.
std::string filter_value_text(const boost::json::value& value);

}  // namespace market
