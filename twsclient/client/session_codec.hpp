#pragma once
// The session's own messages: the greeting, START_API, the next valid order id,
// the managed accounts and TWS's error and notice messages.
#include <string>
#include <string_view>

#include "twsclient/wire/fields.hpp"

namespace tws::session {

// "API\0" then the framed range of versions we accept: only the pinned one.
std::string greeting_bytes();

struct ServerGreeting {
  int serverVersion = 0;
  std::string connectionTime;
};
ServerGreeting decode_server_greeting(wire::Decoder& in);

wire::Encoder encode_start_api(int clientId);

int decode_next_valid_id(wire::Decoder& in);
std::string decode_managed_accounts(wire::Decoder& in);

struct ErrorMessage {
  int id = -1;  // a request, order or ticker id; -1 for the session
  int code = 0;
  std::string text;
};
ErrorMessage decode_error(wire::Decoder& in);

// Status lines TWS sends through the error channel (data farm connected, delayed
// data shown instead of live, ...); they never end a request.
bool is_notice(int code);

// TWS escapes characters outside ASCII as \uXXXX in texts; gives them back as UTF-8.
std::string unescape_unicode(std::string_view text);

}  // namespace tws::session
