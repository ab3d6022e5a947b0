#pragma once
// What an end-to-end test needs to drive the real `agent` binary: the agent as a
// child process trusting the test CA, a stand-in backend on the port the agent
// dials, the simulator, and the agent's fixed console lines.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "backend_server.hpp"
#include "child_process.hpp"

namespace e2e {

using namespace std::chrono_literals;

// A file made by scripts/make-test-certs.sh at build time: "ca.pem",
// "localhost.pem", "other-host.pem", "untrusted.pem" and their ".key" files.
std::string test_certificate(std::string_view file);

// The agent with SSL_CERT_FILE pointing at the test CA.
ChildProcess start_agent();

// The port in the agent's compiled-in backend URL.
unsigned short backend_port();
// Options for a backend on that port serving `certificate` ("localhost",
// "other-host" or "untrusted") with its key.
backend_console::ServerOptions backend_options(std::string_view certificate = "localhost");

// The TWS simulator with the given arguments (for example {"--port", "7497"}).
// Throws when the simulator is not part of this build.
ChildProcess start_tws_sim(std::vector<std::string> arguments);
// Any program of the build or the system, with arguments.
ChildProcess start_program(std::string executable, std::vector<std::string> arguments);

// The agent's console lines.
namespace line {
inline constexpr std::string_view rule = "==================================================";
inline constexpr std::string_view connecting = "🌐 Connecting to backend...";
inline constexpr std::string_view connected = "✅ Connected to backend";
inline constexpr std::string_view link_closed = "🔌 Connection to backend closed. Reconnecting...";
inline constexpr std::string_view reconnecting = "🔁 Reconnecting in 5 seconds...";
inline constexpr std::string_view unexpected_error_prefix = "⚠️ Unexpected error: ";
inline constexpr std::string_view received_prefix = "📩 Agent received: ";
inline constexpr std::string_view sending_prefix = "📤 Agent sending: ";
inline constexpr std::string_view shutting_down = "👋 Shutting down agent...";
inline constexpr std::string_view tws_disconnected = "Disconnected from TWS";
}  // namespace line

// The seven banner lines for the compiled-in backend URL.
std::vector<std::string> banner_lines();

}  // namespace e2e
