#include "twsclient/wire/utf8_text.hpp"

#include <climits>
#include <optional>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace tws::wire {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct Sequence {
  std::size_t length;  // bytes taken: the whole character, or its maximal invalid subpart
  bool valid;
};

// The sequence starting at bytes[0], by the table of well-formed UTF-8: the lead
// byte decides how many continuation bytes follow and the range of the first one.
Sequence next_sequence(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, true};
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
    if (lead == 0xED) high = 0x9F;  // U+D800..U+DFFF are surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};  // a continuation byte, C0/C1 or F5..FF: never a lead
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= bytes.size()) return {i, false};  // truncated at the end
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool fits = i == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!fits) return {i, false};
  }
  return {i, true};
}

std::size_t valid_prefix(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto s = next_sequence(bytes.substr(at));
    if (!s.valid) break;
    at += s.length;
  }
  return at;
}

#ifdef _WIN32
// A localized TWS writes its texts in the system's ANSI code page (936 for
// simplified Chinese, 1252 for Western Europe); nullopt where they do not read
// as that code page either.
std::optional<std::string> from_ansi_code_page(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX / 4)) return std::nullopt;
  const int n = static_cast<int>(bytes.size());
  const int wide_size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), n, wide.data(), wide_size) != wide_size)
    return std::nullopt;
  const int out_size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (out_size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(out_size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, out.data(), out_size, nullptr, nullptr) != out_size)
    return std::nullopt;
  return out;
}
#else
// Elsewhere TWS runs in a UTF-8 locale, and there is no system code page to
// guess from.
std::optional<std::string> from_ansi_code_page(std::string_view) { return std::nullopt; }
#endif

}  // namespace

bool is_utf8(std::string_view bytes) { return valid_prefix(bytes) == bytes.size(); }

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto s = next_sequence(bytes.substr(at));
    if (s.valid)
      out.append(bytes.substr(at, s.length));
    else
      out.append(kReplacement);
    at += s.length;
  }
  return out;
}

std::string utf8_text(std::string_view bytes) {
  if (is_utf8(bytes)) return std::string(bytes);
  if (auto converted = from_ansi_code_page(bytes)) return *std::move(converted);
  return replace_invalid_utf8(bytes);
}

}  // namespace tws::wire
