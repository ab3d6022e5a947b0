#pragma once
// The report page of one backtest: a single HTML file that opens without network
// access. At the top the strategy in words, then the price bars with every trade
// marked, the equity curve beside buy and hold, the drawdown under it, the metrics
// and the list of trades.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <string>
#include <string_view>

namespace report {

// `result` is the "data" of a backtest reply, `bar_rows` the "data" of the historical
// reply for its symbol and bar size. Throws ReportError (chart_data.hpp) when either
// lacks what the page needs.
std::string report_page(const boost::json::object& result, const boost::json::array& bar_rows);

// Text made safe to stand in HTML, in an element or a quoted attribute.
std::string html_text(std::string_view text);

// JSON made safe to stand inside a <script> element: no "</script", no "<!--".
std::string script_json(const boost::json::value& value);

}  // namespace report
