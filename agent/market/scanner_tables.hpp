#pragma once
// The short words of a scan request and the broker's own codes they stand for.
#include <functional>
#include <map>
#include <string>
#include <string_view>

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

}  // namespace market
