#pragma once
// The offset from UTC of an IANA time zone ("US/Eastern", "Europe/London") at a
// wall-clock time, for the dates of intraday bars. Each system has its own file:
// on Debian the date library reads the system's zone files (zone_offset_posix.cpp);
// Windows has no such files, so the Windows agent reads the copies shipped in the
// folder zoneinfo beside agent.exe (zone_offset_windows.cpp).
#include <date/date.h>

#include <chrono>
#include <string>

namespace tws::historical {

// A time that clocks show twice reads as its first occurrence; a time they skip
// takes the offset after the change. Throws std::runtime_error for a zone that is
// not known.
std::chrono::seconds utc_offset(const std::string& zone, date::local_seconds local);

}  // namespace tws::historical
