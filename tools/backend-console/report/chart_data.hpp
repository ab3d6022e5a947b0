#pragma once
// What the report's charts draw, made from a backtest result and the bars it ran
// over: the candles, the trades with their bar times, the equity curve, buy and hold
// beside it and the drawdown under it.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace report {

// The backtest result or the bars lack something the page needs.
struct ReportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A bar or trade time as the chart's time axis takes it: the seconds of the time of
// day as the exchange wrote it, counted as if it were UTC, so that the axis shows
// exchange time. Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and that followed by an
// offset "+HH:MM" or "-HH:MM"; anything else is a ReportError.
std::int64_t chart_time(std::string_view text);

// The chart data for the page:
//   "intraday": bars carry a time of day;
//   "bars": [[time, open, high, low, close], ...] within the backtest's period;
//   "trades": the result's trades, each with "entry" and "exit" chart times added;
//   "equity": [[time, equity], ...] as the engine gives it;
//   "buy_and_hold": [[time, value], ...] the starting capital held in the symbol,
//                   marked at every bar's close;
//   "drawdown": [[time, percent], ...] of the equity below its running peak (<= 0).
// `result` is the "data" of a backtest reply, `bar_rows` the "data" of a historical
// reply for the same symbol and bar size.
boost::json::object chart_data(const boost::json::object& result, const boost::json::array& bar_rows);

}  // namespace report
