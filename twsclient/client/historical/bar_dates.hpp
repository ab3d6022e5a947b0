#pragma once
// TWS writes a bar's time in several ways; the agent wants one of two texts:
//   "20240105"                      -> "2024-01-05"
//   "20240105 09:30:00 US/Eastern"  -> "2024-01-05 09:30:00-05:00" (that zone's
//                                      UTC offset on that day, from tzdata)
//   "20240105  09:30:00"            -> "2024-01-05 09:30:00" (no zone named)
//   "1704465000" (epoch seconds)    -> "2024-01-05 14:30:00+00:00"
#include <string>
#include <string_view>

namespace tws::historical {

// Throws std::runtime_error for a text of none of these forms or an unknown zone.
std::string bar_date_text(std::string_view tws_date);

}  // namespace tws::historical
