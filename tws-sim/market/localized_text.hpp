#pragma once
// Texts as a TWS set to another language sends them. A Chinese TWS names some
// companies in GBK ("苹果公司-APPLE INC") and words some error texts in GBK,
// while the notices its Windows side writes come in Latin-1: none of it UTF-8.
#include <string>
#include <string_view>

#include "tws-sim/market/instrument.hpp"

namespace sim {

enum class TextLocale { English, Gbk };

// "english" or "gbk"; throws std::invalid_argument otherwise.
TextLocale parse_text_locale(std::string_view name);

// The long name TWS gives the instrument in that locale (as bytes on the wire).
std::string localized_long_name(const Instrument& instrument, TextLocale locale);
// The error text TWS sends for the code in that locale; `english` when it has none.
std::string localized_error_text(int code, const std::string& english, TextLocale locale);

}  // namespace sim
