#pragma once
// What the JSON reader and writer both need to know about UTF-8 bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runtime::utf8 {

// The bytes after a multi-byte character's lead byte are 10xxxxxx.
inline bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// Decodes the multi-byte character at s[i] (lead byte >= 0x80) into `code`; returns
// its length, 0 when the bytes are not UTF-8 (overlong, beyond U+10FFFF, cut short).
// Encoded surrogates (ED A0..BF xx) count only when `surrogates` is set: the form
// in which the reader keeps a lone \udXXX escape and the writer turns it back.
inline std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& code, bool surrogates) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t left = s.size() - i;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (lead >= 0xc2 && lead <= 0xdf) {
    if (left < 2 || !is_continuation(byte(1))) return 0;
    code = (lead & 0x1fu) << 6 | (byte(1) & 0x3fu);
    return 2;
  }
  if (lead >= 0xe0 && lead <= 0xef) {
    if (left < 3 || !is_continuation(byte(1)) || !is_continuation(byte(2))) return 0;
    code = (lead & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 | (byte(2) & 0x3fu);
    if (code < 0x800) return 0;
    if (code >= 0xd800 && code <= 0xdfff && !surrogates) return 0;
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    if (left < 4 || !is_continuation(byte(1)) || !is_continuation(byte(2)) || !is_continuation(byte(3))) return 0;
    code = (lead & 0x07u) << 18 | (byte(1) & 0x3fu) << 12 | (byte(2) & 0x3fu) << 6 | (byte(3) & 0x3fu);
    return code >= 0x10000 && code <= 0x10ffff ? 4 : 0;
  }
  return 0;
}

}  // namespace runtime::utf8
