#include "tws-sim/market/localized_text.hpp"

#include <stdexcept>

namespace sim {

namespace {

struct LocalName {
  const char* symbol;
  const char* gbk;  // the Chinese name in GBK, before the English one
};

// 苹果公司, 微软公司, 特斯拉公司
constexpr LocalName kGbkNames[] = {
    {"AAPL", "\xc6\xbb\xb9\xfb\xb9\xab\xcb\xbe"},
    {"MSFT", "\xce\xa2\xc8\xed\xb9\xab\xcb\xbe"},
    {"TSLA", "\xcc\xd8\xcb\xb9\xc0\xad\xb9\xab\xcb\xbe"},
};

struct LocalError {
  int code;
  const char* english;  // the text it stands for
  const char* text;
};

constexpr LocalError kLocalErrors[] = {
    // GBK: 未找到该请求的证券定义 ("No security definition has been found for the request")
    {200, "No security definition has been found for the request",
     "\xce\xb4\xd5\xd2\xb5\xbd\xb8\xc3\xc7\xeb\xc7\xf3\xb5\xc4\xd6\xa4\xc8\xaf\xb6\xa8\xd2\xe5"},
    // GBK: 订单已取消 - 原因: ("Order Canceled - reason:")
    {202, "Order Canceled - reason:", "\xb6\xa9\xb5\xa5\xd2\xd1\xc8\xa1\xcf\xfb - \xd4\xad\xd2\xf2:"},
    // Latin-1: the farm notices, as the Windows side words them.
    {2104, "Market data farm connection is OK:usfarm", "Connexion \xe0 la ferme de donn\xe9""es de march\xe9 OK:usfarm"},
    {2106, "HMDS data farm connection is OK:ushmds", "Connexion \xe0 la ferme HMDS OK:ushmds"},
    {2158, "Sec-def data farm connection is OK:secdefnj", "Connexion \xe0 la ferme sec-def OK:secdefnj"},
};

}  // namespace

TextLocale parse_text_locale(std::string_view name) {
  if (name == "english") return TextLocale::English;
  if (name == "gbk") return TextLocale::Gbk;
  throw std::invalid_argument("--locale-text takes english or gbk, not '" + std::string(name) + "'");
}

std::string localized_long_name(const Instrument& instrument, TextLocale locale) {
  if (locale == TextLocale::Gbk && instrument.secType == "STK")
    for (const auto& n : kGbkNames)
      if (instrument.symbol == n.symbol) return std::string(n.gbk) + "-" + instrument.longName;
  return instrument.longName;
}

std::string localized_error_text(int code, const std::string& english, TextLocale locale) {
  if (locale == TextLocale::Gbk)
    for (const auto& e : kLocalErrors)
      if (e.code == code && english == e.english) return e.text;
  return english;
}

}  // namespace sim
