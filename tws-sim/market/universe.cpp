/*
 * Builds the fixed instrument list: the stock rows, two ES futures and an AAPL option chain priced
 * from AAPL's base price, with stock names then rewritten for the locale. Only the constructor
 * changes instruments_, so the pointers the look-ups return stay valid for the Universe's life.
 * Every look-up is a linear scan in list order. complete keeps the instruments that every filled
 * field of a ContractQuery fits, while matching_symbols normalises both sides with search_key and
 * ranks stocks in four passes.
 */
#include "tws-sim/market/universe.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace sim {

double Instrument::contractMultiplier() const {
  // Stocks have no multiplier and count as 1, options as 100 and futures as 50; std::stod throws
  // std::invalid_argument on text that is not a number.
  if (multiplier.empty()) return 1.0;
  return std::stod(multiplier);
}

namespace {

// One stock's table row; market cap is in billions and volume in millions, both scaled to units in
// make_stock.
struct StockRow {
  long long conId;
  const char* symbol;
  const char* longName;
  const char* primaryExchange;
  const char* industry;
  const char* category;
  double price;
  double marketCapBillions;
  double avgVolumeMillions;
  bool live;
};

// Live data is "subscribed" for a handful of symbols; the rest answer with
// delayed ticks when the client asks for them, as a paper account without
// market-data subscriptions sees it.
constexpr StockRow kStocks[] = {
    {265598, "AAPL", "APPLE INC", "NASDAQ", "Technology", "Computers", 189.25, 2950, 55, true},
    {272093, "MSFT", "MICROSOFT CORP", "NASDAQ", "Technology", "Software", 415.10, 3080, 22, true},
    {76792991, "TSLA", "TESLA INC", "NASDAQ", "Consumer, Cyclical", "Auto Manufacturers", 248.40, 790, 98, false},
    {4815747, "NVDA", "NVIDIA CORP", "NASDAQ", "Technology", "Semiconductors", 122.60, 3010, 310, false},
    {3691937, "AMZN", "AMAZON.COM INC", "NASDAQ", "Communications", "Internet", 186.30, 1950, 41, false},
    {208813719, "GOOGL", "ALPHABET INC-CL A", "NASDAQ", "Communications", "Internet", 171.80, 2120, 27, false},
    {107113386, "META", "META PLATFORMS INC-CLASS A", "NASDAQ", "Communications", "Internet", 502.75, 1270, 15, false},
    {72063691, "BRK B", "BERKSHIRE HATHAWAY INC-CL B", "NYSE", "Financial", "Insurance", 412.90, 890, 3.6, false},
    {756733, "SPY", "SPDR S&P 500 ETF TRUST", "ARCA", "Funds", "Equity Fund", 520.45, 0, 62, true},
    {1520593, "JPM", "JPMORGAN CHASE & CO", "NYSE", "Financial", "Banks", 198.15, 570, 9.1, false},
    {13977, "XOM", "EXXON MOBIL CORP", "NYSE", "Energy", "Oil&Gas", 113.40, 450, 16, false},
    {8894, "KO", "COCA-COLA CO/THE", "NYSE", "Consumer, Non-cyclical", "Beverages", 62.35, 270, 13, false},
    {4391, "AMD", "ADVANCED MICRO DEVICES", "NASDAQ", "Technology", "Semiconductors", 158.90, 257, 52, false},
    {15124833, "NFLX", "NETFLIX INC", "NASDAQ", "Communications", "Internet", 640.20, 276, 3.4, false},
    {270639, "INTC", "INTEL CORP", "NASDAQ", "Technology", "Semiconductors", 31.05, 132, 41, false},
    {444857009, "PLTR", "PALANTIR TECHNOLOGIES INC-A", "NASDAQ", "Technology", "Software", 24.60, 55, 48, false},
    {412888950, "SOUN", "SOUNDHOUND AI INC-A", "NASDAQ", "Technology", "Software", 5.15, 1.9, 35, false},
    {426659476, "F", "FORD MOTOR CO", "NYSE", "Consumer, Cyclical", "Auto Manufacturers", 12.10, 48, 52, false},
};

// Symbols whose scan rows leave the long name empty, as real scans sometimes do;
// the contract-details look-up still knows the name.
constexpr const char* kNamelessInScans[] = {"SOUN", "PLTR", "F"};
// An exchange-traded fund: TWS has no company report for it and answers empty.
constexpr const char* kNoFundamentals = "SPY";

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps toupper defined for high bytes such as GBK text.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Upper case, punctuation as blanks, runs of blanks squeezed, ends trimmed.
std::string search_key(std::string_view s) {
  // For example, "brk.b" becomes "BRK B" and "--a  b!" becomes "A B": a blank is only written
  // before a following letter or digit, once there is output.
  std::string out;
  bool blank = false;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out += static_cast<char>(std::toupper(c));
    } else {
      blank = true;
    }
  }
  return out;
}

Instrument make_stock(const StockRow& row) {
  Instrument s;
  s.conId = row.conId;
  s.symbol = row.symbol;
  s.secType = "STK";
  s.exchange = "SMART";
  s.primaryExchange = row.primaryExchange;
  s.localSymbol = row.symbol;
  // NASDAQ listings get "NMS"; others use their symbol, so "BRK B" gets "BRK B".
  s.tradingClass = std::string(row.primaryExchange) == "NASDAQ" ? "NMS" : row.symbol;
  s.longName = row.longName;
  s.industry = row.industry;
  s.category = row.category;
  s.basePrice = row.price;
  s.marketCap = row.marketCapBillions * 1e9;
  s.avgVolume = row.avgVolumeMillions * 1e6;
  s.liveData = row.live;
  // Only SPY is marked as having no report.
  s.hasFundamentals = s.symbol != kNoFundamentals;
  return s;
}

Instrument make_future(long long conId, const char* month, const char* expiry, const char* local, double price) {
  Instrument f;
  f.conId = conId;
  f.symbol = "ES";
  f.secType = "FUT";
  f.lastTradeDateOrContractMonth = expiry;
  f.multiplier = "50";
  f.exchange = "CME";
  f.primaryExchange = "CME";
  f.localSymbol = local;
  f.tradingClass = "ES";
  f.longName = std::string("E-mini S&P 500 ") + month;
  f.industry = "Indices";
  f.category = "Broad";
  f.basePrice = price;
  f.avgVolume = 1.6e6;
  // marketCap stays 0 and the futures are excluded from scans.
  f.scannable = false;
  f.hasFundamentals = false;
  return f;
}

// AAPL options of one expiry: calls and puts around the stock's price.
void add_option_chain(std::vector<Instrument>& out, const Instrument& underlying) {
  const char* expiry = "20270115";
  long long conId = 700000000;
  // Nine strikes from 150 to 230, each with a call and a put, give 18 options with conIds
  // 700000000 to 700000017.
  for (int strike = 150; strike <= 230; strike += 10) {
    for (const char* right : {"C", "P"}) {
      Instrument o;
      o.conId = conId++;
      o.symbol = underlying.symbol;
      o.secType = "OPT";
      o.lastTradeDateOrContractMonth = expiry;
      o.strike = strike;
      o.right = right;
      o.multiplier = "100";
      o.exchange = "SMART";
      o.primaryExchange = "";
      char local[32];
      // The symbol is left-justified in six columns and the strike times 1000 is zero-padded to
      // eight digits, so the 150 call becomes "AAPL  270115C00150000".
      std::snprintf(local, sizeof local, "%-6s%s%s%08d", underlying.symbol.c_str(), "270115", right, strike * 1000);
      o.localSymbol = local;
      o.tradingClass = underlying.symbol;
      o.longName = underlying.longName;
      o.industry = underlying.industry;
      o.category = underlying.category;
      const double s = underlying.basePrice;
      // With AAPL at 189.25 and strike 190, time value is 0.06 * 189.25 * exp(-0.75 / 28.3875) ≈
      // 11.059, so the call is 11.06 and the put, with 0.75 intrinsic, is 11.81.
      const double intrinsic = *right == 'C' ? std::max(0.0, s - strike) : std::max(0.0, strike - s);
      const double timeValue = 0.06 * s * std::exp(-std::abs(s - strike) / (0.15 * s));
      o.basePrice = std::round((intrinsic + timeValue) * 100.0) / 100.0;
      o.avgVolume = 4000;
      o.scannable = false;
      o.hasFundamentals = false;
      out.push_back(o);
    }
  }
}

bool text_matches(const std::string& wanted, const std::string& actual) {
  // Case-insensitive on both sides; an empty wanted value matches any instrument.
  return wanted.empty() || upper(wanted) == upper(actual);
}

bool right_matches(const std::string& wanted, const std::string& actual) {
  if (wanted.empty()) return true;
  const auto w = upper(wanted);
  // Accepts C, CALL, P or PUT in any case; any other text matches nothing, and instruments with an
  // empty right fail any non-empty request.
  return (w == "C" || w == "CALL") ? actual == "C" : (w == "P" || w == "PUT") ? actual == "P" : false;
}

bool exchange_matches(const std::string& wanted, const Instrument& i) {
  if (wanted.empty()) return true;
  const auto w = upper(wanted);
  // Every instrument routes through SMART in the simulator, futures included.
  return w == "SMART" || w == i.exchange || w == i.primaryExchange;
}

bool expiry_matches(const std::string& wanted, const std::string& actual) {
  if (wanted.empty()) return true;
  // A contract month (YYYYMM) matches every expiry in that month.
  return actual.compare(0, wanted.size(), wanted) == 0;
}

}  // namespace

Universe::Universe(TextLocale locale) {
  for (const auto& row : kStocks) instruments_.push_back(make_stock(row));
  instruments_.push_back(make_future(637533641, "Mar27", "20270319", "ESH7", 5310.25));
  instruments_.push_back(make_future(649180695, "Jun27", "20270618", "ESM7", 5362.50));
  // A copy: the chain grows the very list the stock lives in.
  const Instrument underlying = *by_symbol("AAPL");
  add_option_chain(instruments_, underlying);
  // localized_long_name only changes stocks, so futures and options keep their English names.
  for (auto& i : instruments_) i.longName = localized_long_name(i, locale);
}

const Instrument* Universe::by_con_id(long long conId) const {
  for (const auto& i : instruments_)
    if (i.conId == conId) return &i;
  return nullptr;
}

const Instrument* Universe::by_symbol(std::string_view symbol, std::string_view secType) const {
  // The query is uppercased but secType is compared exactly, so "aapl" finds the stock and never
  // the options that share its symbol.
  const auto key = upper(symbol);
  for (const auto& i : instruments_)
    if (i.symbol == key && i.secType == secType) return &i;
  return nullptr;
}

std::vector<const Instrument*> Universe::complete(const ContractQuery& q) const {
  std::vector<const Instrument*> out;
  // A conId overrides every other field; an unknown conId gives an empty result.
  if (q.conId != 0) {
    if (const auto* i = by_con_id(q.conId)) out.push_back(i);
    return out;
  }
  // A description with neither a symbol nor a local symbol matches nothing, even if other fields
  // are set.
  if (q.symbol.empty() && q.localSymbol.empty()) return out;
  for (const auto& i : instruments_) {
    if (!q.symbol.empty() && upper(q.symbol) != i.symbol) continue;
    if (!text_matches(q.secType, i.secType)) continue;
    if (!exchange_matches(q.exchange, i)) continue;
    if (!text_matches(q.currency, i.currency)) continue;
    if (!text_matches(q.localSymbol, i.localSymbol)) continue;
    if (!expiry_matches(q.lastTradeDateOrContractMonth, i.lastTradeDateOrContractMonth)) continue;
    // A strike of 0 means any strike; otherwise it must equal the stored value exactly.
    if (q.strike != 0.0 && q.strike != i.strike) continue;
    if (!right_matches(q.right, i.right)) continue;
    out.push_back(&i);
  }
  return out;
}

std::vector<const Instrument*> Universe::matching_symbols(std::string_view pattern) const {
  // A pattern of only punctuation or blanks gives an empty key and no results.
  const auto key = search_key(pattern);
  std::vector<const Instrument*> out;
  if (key.empty()) return out;
  // Each pass appends only stocks not already listed, so an exact symbol match ranks ahead of
  // prefix, substring and long-name matches; the limit of 16 is shared by all four passes.
  auto add = [&](auto&& fits) {
    for (const auto& i : instruments_) {
      if (i.secType != "STK" || out.size() >= 16) continue;
      if (std::find(out.begin(), out.end(), &i) != out.end()) continue;
      if (fits(i)) out.push_back(&i);
    }
  };
  add([&](const Instrument& i) { return search_key(i.symbol) == key; });
  add([&](const Instrument& i) { return search_key(i.symbol).rfind(key, 0) == 0; });
  add([&](const Instrument& i) { return search_key(i.symbol).find(key) != std::string::npos; });
  add([&](const Instrument& i) { return search_key(i.longName).find(key) != std::string::npos; });
  return out;
}

}  // namespace sim
