#pragma once
// What a scan request asks for, in the broker's terms: the short words of the
// request and the broker's own codes they stand for, and the optional filters as
// the broker's tag/value pairs.
#include <boost/json/value.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "twsclient/broker/records.hpp"

namespace market {
using CodeTable = std::map<std::string, std::string, std::less<>>;

// Scan type, in lower case, to the broker's scan code.
extern const CodeTable SCAN_CODE_MAP;
// Market, in upper case, to the broker's location code.
extern const CodeTable LOCATION_MAP;
// Location code to the broker's instrument.
extern const CodeTable INSTRUMENT_MAP;

// Each look-up falls back to the US stock scan for a word it does not know.
std::string_view scan_code_for(std::string_view scan_type);
std::string_view location_for(std::string_view market);
std::string_view instrument_for(std::string_view location_code);

// "market_cap_above", "avg_volume_above" and "price_above", in that order, each
// only when the payload carries a non-empty value for it.
std::vector<broker::TagValue> scan_filters(const boost::json::value& payload);

// The text a filter value travels as: text unchanged, integers as digits, other
// numbers in their shortest form, NaN and the infinities as nan, inf and -inf.
// true, lists and objects mean nothing to the broker's scanner and are refused
// (runtime::PayloadError naming `member`) rather than sent as some made-up text.
std::string filter_value_text(const boost::json::value& value, std::string_view member);

}  // namespace market
