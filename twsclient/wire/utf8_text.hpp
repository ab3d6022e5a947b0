#pragma once
// Text from TWS is written in the encoding of TWS's own locale: UTF-8 from an
// English TWS, the system's ANSI code page (GBK, Latin-1, ...) from a localized
// one. Everything the client hands on is UTF-8, so it can always be shown and
// written as JSON.
#include <string>
#include <string_view>

namespace tws::wire {

// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or code points
// above U+10FFFF).
bool is_utf8(std::string_view bytes);

// Valid UTF-8 unchanged; every maximal invalid subpart replaced by one U+FFFD, as
// browsers and Python's errors='replace' do.
std::string replace_invalid_utf8(std::string_view bytes);

// A text field as TWS wrote it, as UTF-8: valid UTF-8 unchanged; otherwise read
// from the system's ANSI code page where there is one (Windows), else with
// replacement characters.
std::string utf8_text(std::string_view bytes);

}  // namespace tws::wire
