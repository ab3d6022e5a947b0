/*
 * Maps a scan request's words to the broker's scanner codes: a scan type to a scan code, a market
 * to a location code, and that location code to an instrument type. Each lookup falls back to a
 * fixed default for an unknown key. The scan's filter tag/value pairs are also built here, and a
 * bad value is reported through runtime::PayloadError naming the member that held it.
 */
#include "agent/market/scan_subscription.hpp"

#include <cmath>
#include <string_view>

#include "agent/runtime/numbers.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

namespace json = boost::json;

const CodeTable SCAN_CODE_MAP{
    {"gainers", "TOP_PERC_GAIN"}, {"losers", "TOP_PERC_LOSE"}, {"volume", "HOT_BY_VOLUME"},
    {"active", "MOST_ACTIVE"},    {"trades", "HOT_BY_TRADES"},
};

// India's NSE and Japan's TSE are reached through the broker's Asian location tree.
const CodeTable LOCATION_MAP{
    {"US", "STK.US.MAJOR"}, {"INDIA", "STK.HK.NSE"}, {"NSE", "STK.HK.NSE"},
    {"EUROPE", "STK.EU"},   {"HK", "STK.HK"},        {"JAPAN", "STK.HK.TSE_JPN"},
};

// Every location code LOCATION_MAP produces, and its fallback, has a row here, so
// instrument_for(location_for(market)) never needs its own fallback.
const CodeTable INSTRUMENT_MAP{
    {"STK.HK.NSE", "STOCK.HK"},    {"STK.HK", "STOCK.HK"}, {"STK.HK.TSE_JPN", "STOCK.HK"},
    {"STK.US.MAJOR", "STK"},       {"STK.EU", "STOCK.EU"},
};

namespace {

std::string_view look_up(const CodeTable& table, std::string_view key, std::string_view fallback) {
  const auto found = table.find(key);
  // The returned view points into a table entry or into the caller's fallback literal; both
  // outlive the call.
  return found == table.end() ? fallback : std::string_view(found->second);
}

std::string double_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return runtime::shortest_double_text(x);
}

struct FilterMember {
  std::string_view member;
  std::string_view tag;
};

constexpr FilterMember FILTER_MEMBERS[] = {
    {"market_cap_above", "usdMarketCapAbove"},
    {"avg_volume_above", "avgVolumeAbove"},
    {"price_above", "priceAbove"},
};

}  // namespace

std::string_view scan_code_for(std::string_view scan_type) {
  return look_up(SCAN_CODE_MAP, scan_type, "TOP_PERC_GAIN");
}

// E.g. "INDIA" and "NSE" both give "STK.HK.NSE", which instrument_for turns into "STOCK.HK". An
// unknown market gives "STK.US.MAJOR", and then "STK".
std::string_view location_for(std::string_view market) { return look_up(LOCATION_MAP, market, "STK.US.MAJOR"); }

std::string_view instrument_for(std::string_view location_code) {
  return look_up(INSTRUMENT_MAP, location_code, "STK");
}

std::string filter_value_text(const json::value& value, std::string_view member) {
  switch (value.kind()) {
    // The member name is passed through so an error from runtime::text_field names the member that
    // held the text.
    case json::kind::string: return runtime::text_field(value, member);
    case json::kind::int64: return std::to_string(value.get_int64());
    case json::kind::uint64: return std::to_string(value.get_uint64());
    case json::kind::double_: return double_text(value.get_double());
    default: break;
  }
  throw runtime::PayloadError(member, "a number or a text", value);
}

std::vector<broker::TagValue> scan_filters(const json::value& payload) {
  std::vector<broker::TagValue> filters;
  for (const auto& [member, tag] : FILTER_MEMBERS) {
    // Filters come out in table order whatever the payload's order; e.g. a payload with only
    // price_above gives one pair tagged priceAbove.
    if (runtime::is_empty(payload, member)) continue;
    filters.push_back({std::string(tag), filter_value_text(runtime::member(payload, member), member)});
  }
  return filters;
}

}  // namespace market
