#include "twsclient/client/session_codec.hpp"

#include <charconv>
#include <optional>

#include "twsclient/wire/message_ids.hpp"

namespace tws::session {

std::string greeting_bytes() {
  const std::string range = "v" + std::to_string(wire::kServerVersion) + ".." + std::to_string(wire::kServerVersion);
  return std::string("API\0", 4) + wire::frame(range);
}

ServerGreeting decode_server_greeting(wire::Decoder& in) {
  ServerGreeting g;
  g.serverVersion = in.int32();
  if (!in.done()) g.connectionTime = in.text();
  return g;
}

wire::Encoder encode_start_api(int clientId) {
  return wire::Encoder::request(wire::out::START_API, 2).integer(clientId).text("");  // optional capabilities
}

int decode_next_valid_id(wire::Decoder& in) {
  in.skip();  // version
  return in.int32();
}

std::string decode_managed_accounts(wire::Decoder& in) {
  in.skip();  // version
  return in.text();
}

ErrorMessage decode_error(wire::Decoder& in) {
  in.skip();  // version
  ErrorMessage e;
  e.id = in.int32();
  e.code = in.int32();
  e.text = unescape_unicode(in.text());
  // An advanced order-reject text (JSON) may follow; not used.
  return e;
}

bool is_notice(int code) {
  if (code >= 2100 && code < 2200) return true;  // farm and connection status, warnings
  switch (code) {
    case 1100:   // connectivity lost (TWS reconnects by itself)
    case 1101:   // connectivity restored, data lost
    case 1102:   // connectivity restored, data kept
    case 165:    // historical data service status
    case 399:    // order message: a warning about an order that stays live
    case 10090:  // part of the requested data is not subscribed
    case 10167:  // delayed data shown where live is not subscribed
    case 10197:  // no data during a competing live session
      return true;
    default:
      return false;
  }
}

namespace {
std::optional<unsigned> hex4(std::string_view s, std::size_t pos) {
  if (pos + 4 > s.size()) return std::nullopt;
  unsigned v = 0;
  const auto [ptr, ec] = std::from_chars(s.data() + pos, s.data() + pos + 4, v, 16);
  if (ec != std::errc{} || ptr != s.data() + pos + 4) return std::nullopt;
  return v;
}

void put_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string unescape_unicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
      if (auto unit = hex4(text, i + 2)) {
        unsigned cp = *unit;
        std::size_t used = 6;
        // A surrogate pair stands for one character beyond the basic plane.
        if (cp >= 0xD800 && cp < 0xDC00 && text.substr(i + 6, 2) == "\\u") {
          if (auto low = hex4(text, i + 8); low && *low >= 0xDC00 && *low < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
            used = 12;
          }
        }
        if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate
        put_utf8(out, cp);
        i += used;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace tws::session
