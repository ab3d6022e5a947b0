#pragma once
// The decoder table: each message id TWS sends maps to one handler that decodes
// the message and applies it to the client's state.
#include <string_view>

#include "twsclient/client/client_state.hpp"
#include "twsclient/wire/fields.hpp"

namespace tws {

using MessageHandler = void (*)(wire::Decoder& in, ClientState& state);

// nullptr for the messages this client has no use for (they are skipped).
MessageHandler handler_for(int messageId);

// Throws wire::WireError for a message that does not read as TWS sends it.
void dispatch_message(std::string_view payload, ClientState& state);

}  // namespace tws
