/*
 * Turns the optional scan filter members of a payload into broker tag/value pairs. Each of the
 * three known members that is present and non-empty is paired with its scanner tag. Its value is
 * rendered as text by filter_value_text.
 */
#include "agent/market/scan_filters.hpp"

#include <cmath>
#include <string_view>

#include "agent/broker/payload_values.hpp"
#include "agent/runtime/console.hpp"
#include "agent/runtime/numbers.hpp"
#include "agent/runtime/payload.hpp"

namespace market {

namespace json = boost::json;

namespace {

// NaN and the infinities get fixed spellings here; only finite doubles reach
// runtime::shortest_double_text.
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

std::string filter_value_text(const json::value& value) {
  switch (value.kind()) {
    // Text goes through broker::text_field, so a text holding NUL throws std::invalid_argument
    // rather than runtime::PayloadError.
    case json::kind::string: return broker::text_field(value, "scan filter");
    case json::kind::int64: return std::to_string(value.get_int64());
    case json::kind::uint64: return std::to_string(value.get_uint64());
    case json::kind::double_: return double_text(value.get_double());
    default: break;
  }
  throw runtime::PayloadError("a scan filter value must be a number or text, got " + runtime::render(value));
}

std::vector<broker::TagValue> scan_filters(const json::value& payload) {
  std::vector<broker::TagValue> filters;
  for (const auto& [member, tag] : FILTER_MEMBERS) {
    if (runtime::is_empty(payload, member)) continue;
    filters.push_back({std::string(tag), filter_value_text(runtime::member(payload, member))});
  }
  return filters;
}

}  // namespace market
