#include "twsclient/client/historical/tzif_zone.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace tws::historical {

namespace {

constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t ever = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void malformed(const char* what) { throw std::runtime_error(std::string("bad zone file: ") + what); }

// Big-endian fields, bounds-checked.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::string_view take(std::size_t n) {
    if (n > bytes_.size() - at_) malformed("it ends early");
    const auto part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }
  std::uint64_t number(std::size_t width) {
    std::uint64_t value = 0;
    for (const char c : take(width)) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
  }
  std::int64_t signed_number(std::size_t width) {
    const std::uint64_t value = number(width);
    const unsigned shift = 64 - 8 * static_cast<unsigned>(width);
    return static_cast<std::int64_t>(value << shift) >> shift;
  }
  std::string_view rest() const { return bytes_.substr(at_); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct Counts {
  std::uint64_t ut, standard, leap, transitions, types, chars;
};

Counts header(Reader& in, char& version) {
  if (in.take(4) != "TZif") malformed("no TZif header");
  version = in.take(1)[0];
  in.take(15);
  Counts c{};
  for (auto* field : {&c.ut, &c.standard, &c.leap, &c.transitions, &c.types, &c.chars}) *field = in.number(4);
  if (c.types == 0) malformed("no local time types");
  return c;
}

}  // namespace

TzifZone TzifZone::parse(std::string_view bytes) {
  Reader in(bytes);
  char version = 0;
  const Counts first = header(in, version);
  if (version < '2') malformed("version 1 has no 64-bit times");
  // The version 1 block repeats the data with 32-bit times; the second block counts.
  in.take(first.transitions * 5 + first.types * 6 + first.chars + first.leap * 8 + first.standard + first.ut);
  const Counts c = header(in, version);

  TzifZone zone;
  zone.transitions_.reserve(c.transitions);
  for (std::uint64_t i = 0; i < c.transitions; ++i) {
    zone.transitions_.push_back(in.signed_number(8));
    if (i > 0 && zone.transitions_[i] <= zone.transitions_[i - 1]) malformed("transitions out of order");
  }
  std::vector<std::uint64_t> type_of;
  type_of.reserve(c.transitions);
  for (std::uint64_t i = 0; i < c.transitions; ++i) type_of.push_back(in.number(1));
  std::vector<std::chrono::seconds> type_offsets;
  for (std::uint64_t i = 0; i < c.types; ++i) {
    type_offsets.emplace_back(in.signed_number(4));
    in.take(2);  // whether it is summer time, and its abbreviation: not needed for offsets
  }
  for (const auto type : type_of) {
    if (type >= type_offsets.size()) malformed("a transition to an unknown type");
    zone.offsets_.push_back(type_offsets[type]);
  }
  // Before the first transition the first type holds.
  zone.initial_offset_ = type_offsets.front();
  // Abbreviations, leap seconds and the POSIX rule line that ends the file are not
  // needed for offsets; the data must still all be there.
  in.take(c.chars + c.leap * 12 + c.standard + c.ut);
  return zone;
}

TzifZone::Span TzifZone::span_at(std::int64_t when) const {
  const auto next = std::upper_bound(transitions_.begin(), transitions_.end(), when);
  const std::int64_t end = next == transitions_.end() ? forever : *next;
  if (next == transitions_.begin()) return {ever, end, initial_offset_};
  const auto index = static_cast<std::size_t>(next - transitions_.begin() - 1);
  return {transitions_[index], end, offsets_[index]};
}

std::chrono::seconds TzifZone::offset_at(date::sys_seconds when) const {
  return span_at(when.time_since_epoch().count()).offset;
}

std::chrono::seconds TzifZone::offset_at(date::local_seconds local) const {
  // Walk the spans from a day and more before: no offset exceeds 26 hours either
  // way. The first span that the wall-clock time, read with that span's offset,
  // falls before the end of is the answer: inside it, the time's first occurrence;
  // before its start, a time that the change into it skipped.
  const std::int64_t wall = local.time_since_epoch().count();
  constexpr std::int64_t margin = 26 * 3600;
  Span span = span_at(wall > ever + margin ? wall - margin : ever);
  while (span.end != forever && wall - span.offset.count() >= span.end) span = span_at(span.end);
  return span.offset;
}

}  // namespace tws::historical
