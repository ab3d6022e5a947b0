#pragma once
// One time zone read from a compiled zone file (TZif, RFC 8536: what the IANA
// database's zic writes and Debian's tzdata installs under /usr/share/zoneinfo).
// The Windows agent reads the zone files it ships beside itself with this;
// elsewhere the date library reads the system's. Both read them alike: the
// transitions only (Debian's files list them up to 2037), the last offset holding
// after the last transition; the rule line at the file's end is not read.
#include <date/date.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tws::historical {

class TzifZone {
 public:
  // Throws std::runtime_error when `bytes` are not a zone file of version 2 or later.
  static TzifZone parse(std::string_view bytes);

  // The offset from UTC at the instant `when`.
  std::chrono::seconds offset_at(date::sys_seconds when) const;
  // The offset at the wall-clock time `local`: a time that clocks show twice reads as
  // its first occurrence, a time they skip takes the offset after the change.
  std::chrono::seconds offset_at(date::local_seconds local) const;

 private:
  // A stretch of time [begin, end) with one offset.
  struct Span {
    std::int64_t begin;
    std::int64_t end;
    std::chrono::seconds offset;
  };
  Span span_at(std::int64_t when) const;

  std::vector<std::int64_t> transitions_;          // seconds since the epoch, ascending
  std::vector<std::chrono::seconds> offsets_;      // the offset from each transition on
  std::chrono::seconds initial_offset_{0};         // before the first transition
};

}  // namespace tws::historical
