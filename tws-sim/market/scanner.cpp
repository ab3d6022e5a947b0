/*
 * Picks a scoring function by scan code, reads the filter tags it knows, scores each scannable US
 * stock that passes every limit, and returns the best rows first. An unknown scan code or an
 * unparseable value of a known filter throws ScanError 321 before any instrument is read.
 */
#include "tws-sim/market/scanner.hpp"

#include <algorithm>
#include <charconv>
#include <functional>

namespace sim {

namespace {

constexpr int kMaxRows = 50;

double filter_value(const std::string& tag, const std::string& text) {
  double value = 0.0;
  // from_chars must consume the whole text, so "12abc", " 12" and "" all throw rather than yield a
  // partial number.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size())
    throw ScanError(321, "Error validating request.-'bY' : cause - Invalid value '" + text + "' for filter " + tag);
  return value;
}

// Any other instrument or location gives an empty result, not an error.
bool us_stocks(const ScanRequest& r) {
  return r.instrument == "STK" && (r.locationCode == "STK.US.MAJOR" || r.locationCode == "STK.US");
}

}  // namespace

std::vector<const Instrument*> run_scan(const Universe& universe, const LiveMarket& market, const ScanRequest& r) {
  // Higher scores rank first.
  std::function<double(const Instrument&, const Quote&)> score;
  if (r.scanCode == "TOP_PERC_GAIN") {
    score = [](const Instrument&, const Quote& q) { return q.changePercent(); };
  } else if (r.scanCode == "TOP_PERC_LOSE") {
    score = [](const Instrument&, const Quote& q) { return -q.changePercent(); };
  } else if (r.scanCode == "MOST_ACTIVE") {
    score = [](const Instrument&, const Quote& q) { return q.volume; };
  } else if (r.scanCode == "HOT_BY_VOLUME") {
    score = [](const Instrument& i, const Quote& q) { return i.avgVolume > 0 ? q.volume / i.avgVolume : 0.0; };
  } else if (r.scanCode == "HOT_BY_TRADES") {
    // Cheaper stocks trade in smaller lots, so they print more trades per share.
    score = [](const Instrument&, const Quote& q) { return q.volume / (50.0 + q.last); };
  } else {
    throw ScanError(321, "Error validating request.-'bY' : cause - Invalid scan code: " + r.scanCode);
  }

  double capAbove = 0.0, avgVolumeAbove = 0.0, priceAbove = r.abovePrice;
  for (const auto& [tag, value] : r.filters) {
    // A repeated tag overwrites the earlier value, except priceAbove, which keeps the largest of
    // the request's abovePrice and every priceAbove filter.
    if (tag == "usdMarketCapAbove") capAbove = filter_value(tag, value);
    if (tag == "avgVolumeAbove") avgVolumeAbove = filter_value(tag, value);
    if (tag == "priceAbove") priceAbove = std::max(priceAbove, filter_value(tag, value));
  }

  std::vector<std::pair<double, const Instrument*>> ranked;
  if (us_stocks(r)) {
    for (const auto& i : universe.instruments()) {
      if (!i.scannable || i.secType != "STK") continue;
      const auto& q = market.quote(i.conId);
      // Limits are strict and a limit of 0 disables it: with capAbove 1e9, a stock worth exactly
      // 1e9 is dropped.
      if (capAbove > 0 && i.marketCap <= capAbove) continue;
      if (avgVolumeAbove > 0 && i.avgVolume <= avgVolumeAbove) continue;
      if (priceAbove > 0 && q.last <= priceAbove) continue;
      if (r.aboveVolume > 0 && q.volume <= r.aboveVolume) continue;
      ranked.emplace_back(score(i, q), &i);
    }
  }
  // stable_sort keeps universe order among equal scores, so ties rank the same on every call.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // For example, a numberOfRows of -1 or 0 gives 50, 80 is capped at 50, and 10 gives 10.
  const int limit = r.numberOfRows > 0 ? std::min(r.numberOfRows, kMaxRows) : kMaxRows;
  std::vector<const Instrument*> out;
  for (const auto& [s, i] : ranked) {
    if (static_cast<int>(out.size()) >= limit) break;
    out.push_back(i);
  }
  return out;
}

}  // namespace sim
