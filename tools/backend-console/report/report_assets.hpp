#pragma once
// The files a backtest report page inlines, built into the program so that the page
// it writes needs nothing else: no network, no installed data files.
#include <string_view>

namespace report {

std::string_view chart_library();  // lightweight-charts, the standalone production build
std::string_view page_script();     // report.js: draws the charts from the page's data
std::string_view page_style();      // report.css

}  // namespace report
