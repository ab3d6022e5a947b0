/*
 * Holds the three code tables and their look-ups. A scan type and a market each map to a broker
 * code, the market's location code then picks the instrument, and unknown keys fall back to the US
 * stock values.
 */
#include "agent/market/scanner_tables.hpp"

namespace market {

const CodeTable SCAN_CODE_MAP{
    {"gainers", "TOP_PERC_GAIN"}, {"losers", "TOP_PERC_LOSE"}, {"volume", "HOT_BY_VOLUME"},
    {"active", "MOST_ACTIVE"},    {"trades", "HOT_BY_TRADES"},
};

// India's NSE and Japan's TSE are reached through the broker's Asian location tree.
const CodeTable LOCATION_MAP{
    {"US", "STK.US.MAJOR"}, {"INDIA", "STK.HK.NSE"}, {"NSE", "STK.HK.NSE"},
    {"EUROPE", "STK.EU"},   {"HK", "STK.HK"},        {"JAPAN", "STK.HK.TSE_JPN"},
};

const CodeTable INSTRUMENT_MAP{
    {"STK.HK.NSE", "STOCK.HK"},    {"STK.HK", "STOCK.HK"}, {"STK.HK.TSE_JPN", "STOCK.HK"},
    {"STK.US.MAJOR", "STK"},       {"STK.EU", "STOCK.EU"},
};

namespace {
// std::less<> lets a string_view key search the table without building a std::string; the view
// returned points into the static table or into the literal fallback.
std::string_view look_up(const CodeTable& table, std::string_view key, std::string_view fallback) {
  const auto found = table.find(key);
  return found == table.end() ? fallback : std::string_view(found->second);
}
}  // namespace

std::string_view scan_code_for(std::string_view scan_type) {
  return look_up(SCAN_CODE_MAP, scan_type, "TOP_PERC_GAIN");
}

std::string_view location_for(std::string_view market) { return look_up(LOCATION_MAP, market, "STK.US.MAJOR"); }

std::string_view instrument_for(std::string_view location_code) {
  return look_up(INSTRUMENT_MAP, location_code, "STK");
}

}  // namespace market
