#pragma once
// The soak's peer: a client that dials the same TLS WebSocket backend as the agent
// and sends every message straight back, so its round trips cost the link alone.
#include <string>

namespace soak {

// Dials wss://localhost:`port`/ws trusting `ca_file`, echoes until the backend
// closes the link. Returns the process exit status.
int run_echo_peer(unsigned short port, const std::string& ca_file);

}  // namespace soak
