/*
 * Uses the date library's zone database, where choose::earliest picks the first occurrence of a
 * repeated local time.
 */
#include "twsclient/client/historical/zone_offset.hpp"

#include <date/tz.h>

namespace tws::historical {

std::chrono::seconds utc_offset(const std::string& zone, date::local_seconds local) {
  const date::zoned_seconds when{date::locate_zone(zone), local, date::choose::earliest};
  return when.get_info().offset;
}

}  // namespace tws::historical
