/*
 * Builds a fundamentals snapshot as XML text for a stock instrument, filling a fixed template from
 * the instrument's fields. Some figures are derived from a hash of the seed mixed with the conId.
 * The same seed and instrument always give the same report. Instruments that are not stocks, or
 * that have no fundamentals, get an empty string.
 */
#include "tws-sim/market/fundamentals.hpp"
#include "tws-sim/market/price_math.hpp"

#include <fmt/format.h>

namespace sim {

namespace {

// Escapes the four characters that would break element text or a double-quoted attribute.
// Apostrophes pass through, since the template quotes every attribute with double quotes.
std::string xml_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string snapshot_report(const Instrument& s, std::uint64_t seed) {
  if (!s.hasFundamentals || s.secType != "STK") return "";
  const auto h = mix(seed ^ static_cast<std::uint64_t>(s.conId));
  // The share count is market cap divided by price; a base price of 0 or less gives 0 rather than
  // dividing by it.
  const double shares = s.basePrice > 0 ? s.marketCap / s.basePrice : 0.0;
  // h % 3000 lies in 0..2999, so pe runs from 12.00 to 41.99. EPS is the price divided by pe, for
  // example 150 / 30 = 5.
  const double pe = 12.0 + static_cast<double>(h % 3000) / 100.0;
  const double eps = s.basePrice / pe;
  // Uses higher hash bits than pe, giving a count between 2000 and 161999.
  const int employees = static_cast<int>(2000 + (h >> 20) % 160000);
  const std::string name = xml_escape(s.longName);
  // The report number is the hash reduced below 0xFFFFF and printed as five zero-padded uppercase
  // hex digits. Volume and market cap are given in millions. The high and low are fixed multiples
  // of the base price, not values from the price path.
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ReportSnapshot Major=\"1\" Minor=\"0\" Revision=\"1\">\n"
      "  <CoIDs>\n"
      "    <CoID Type=\"RepNo\">{repNo}</CoID>\n"
      "    <CoID Type=\"CompanyName\">{name}</CoID>\n"
      "  </CoIDs>\n"
      "  <Issues>\n"
      "    <Issue ID=\"1\" Type=\"C\" Desc=\"Common Stock\" Order=\"1\">\n"
      "      <IssueID Type=\"Ticker\">{symbol}</IssueID>\n"
      "      <Exchange Code=\"{exchange}\" Country=\"USA\">{exchange}</Exchange>\n"
      "    </Issue>\n"
      "  </Issues>\n"
      "  <CoGeneralInfo>\n"
      "    <CoStatus Code=\"1\">Active</CoStatus>\n"
      "    <CoType Code=\"EQU\">Equity Issue</CoType>\n"
      "    <Employees>{employees}</Employees>\n"
      "    <SharesOut>{shares:.0f}</SharesOut>\n"
      "    <ReportingCurrency Code=\"USD\">U.S. Dollars</ReportingCurrency>\n"
      "  </CoGeneralInfo>\n"
      "  <TextInfo>\n"
      "    <Text Type=\"Business Summary\">{name} operates in the {industry} sector ({category}).</Text>\n"
      "  </TextInfo>\n"
      "  <Ratios PriceCurrency=\"USD\" ReportingCurrency=\"USD\" ExchangeRate=\"1.00000\">\n"
      "    <Group ID=\"Price and Volume\">\n"
      "      <Ratio FieldName=\"NPRICE\" Type=\"N\">{price:.2f}</Ratio>\n"
      "      <Ratio FieldName=\"NHIG\" Type=\"N\">{high:.2f}</Ratio>\n"
      "      <Ratio FieldName=\"NLOW\" Type=\"N\">{low:.2f}</Ratio>\n"
      "      <Ratio FieldName=\"VOL10DAVG\" Type=\"N\">{avgVolume:.4f}</Ratio>\n"
      "    </Group>\n"
      "    <Group ID=\"Income Statement\">\n"
      "      <Ratio FieldName=\"MKTCAP\" Type=\"N\">{marketCapMillions:.2f}</Ratio>\n"
      "      <Ratio FieldName=\"TTMEPSXCLX\" Type=\"N\">{eps:.4f}</Ratio>\n"
      "      <Ratio FieldName=\"PEEXCLXOR\" Type=\"N\">{pe:.4f}</Ratio>\n"
      "    </Group>\n"
      "  </Ratios>\n"
      "</ReportSnapshot>\n",
      fmt::arg("repNo", fmt::format("{:05X}", h % 0xFFFFF)), fmt::arg("name", name),
      fmt::arg("symbol", xml_escape(s.symbol)), fmt::arg("exchange", s.primaryExchange),
      fmt::arg("employees", employees), fmt::arg("shares", shares), fmt::arg("industry", xml_escape(s.industry)),
      fmt::arg("category", xml_escape(s.category)), fmt::arg("price", s.basePrice), fmt::arg("high", s.basePrice * 1.28),
      fmt::arg("low", s.basePrice * 0.71), fmt::arg("avgVolume", s.avgVolume / 1e6),
      fmt::arg("marketCapMillions", s.marketCap / 1e6), fmt::arg("eps", eps), fmt::arg("pe", pe));
}

}  // namespace sim
