// A simulator that speaks like a TWS set to Chinese: GBK names and error texts,
// Latin-1 notices, on the wire as those bytes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tws-sim/market/localized_text.hpp"
#include "tws-sim/market/universe.hpp"
#include "tws-sim/server/options.hpp"

namespace sim {
namespace {

// True when the bytes read as UTF-8 (a receiver assuming UTF-8 would take them).
bool valid_utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

TEST(LocalizedText, GbkNamesSomeCompaniesAndKeepsTheEnglishName) {
  const Universe gbk(parse_options({"--locale-text", "gbk"}).textLocale);
  EXPECT_EQ(gbk.by_symbol("AAPL")->longName, "\xc6\xbb\xb9\xfb\xb9\xab\xcb\xbe-APPLE INC");
  EXPECT_FALSE(valid_utf8(gbk.by_symbol("MSFT")->longName));
  EXPECT_EQ(gbk.by_symbol("KO")->longName, Universe().by_symbol("KO")->longName);
  EXPECT_EQ(Universe().by_symbol("AAPL")->longName, "APPLE INC");
  // The English part still finds the company.
  const auto found = gbk.matching_symbols("apple");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front()->symbol, "AAPL");
}

TEST(LocalizedText, ErrorTextsInGbkAndNoticesInLatin1) {
  const std::string none = "No security definition has been found for the request";
  const std::string gbk = localized_error_text(200, none, TextLocale::Gbk);
  EXPECT_NE(gbk, none);
  EXPECT_FALSE(valid_utf8(gbk));
  const std::string notice = localized_error_text(2104, "Market data farm connection is OK:usfarm", TextLocale::Gbk);
  EXPECT_NE(notice.find("Connexion \xe0 la ferme"), std::string::npos);
  EXPECT_FALSE(valid_utf8(notice));
  // Texts without a translation, and every text in English, stay as they are.
  const std::string ambiguous = "The contract description specified for X is ambiguous.";
  EXPECT_EQ(localized_error_text(200, ambiguous, TextLocale::Gbk), ambiguous);
  EXPECT_EQ(localized_error_text(200, none, TextLocale::English), none);
  EXPECT_THROW(parse_options({"--locale-text", "big5"}), std::invalid_argument);
}

}  // namespace
}  // namespace sim
