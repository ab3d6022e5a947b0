/*
 * Turns the build-time settings (certificate directory, agent and simulator binaries, backend port
 * and URL) into the helpers the end-to-end tests call, and builds the agent's expected startup
 * banner from them.
 */
#include "agent_harness.hpp"

#include <stdexcept>

namespace e2e {

std::string test_certificate(std::string_view file) { return std::string(E2E_CERT_DIR) + "/" + std::string(file); }

ChildProcess start_agent() {
  // The extra entry replaces any SSL_CERT_FILE the test itself inherited, so the agent trusts the
  // test CA whatever the surrounding environment says.
  return ChildProcess(E2E_AGENT_BINARY, {}, {"SSL_CERT_FILE=" + test_certificate("ca.pem")});
}

unsigned short backend_port() { return E2E_BACKEND_PORT; }

backend_console::ServerOptions backend_options(std::string_view certificate) {
  return {backend_port(), test_certificate(std::string(certificate) + ".pem"),
          test_certificate(std::string(certificate) + ".key")};
}

// When the simulator binary is not configured, the call still compiles but throws, so tests that
// need the simulator fail at run time rather than breaking the build.
ChildProcess start_tws_sim(std::vector<std::string> arguments) {
#ifdef E2E_TWS_SIM_BINARY
  return ChildProcess(E2E_TWS_SIM_BINARY, std::move(arguments));
#else
  (void)arguments;
  throw std::runtime_error("tws-sim is not part of this build");
#endif
}

ChildProcess start_program(std::string executable, std::vector<std::string> arguments) {
  return ChildProcess(std::move(executable), std::move(arguments));
}

// The rule line frames the two header lines and closes the banner, giving seven lines: rule,
// title, rule, URL, two instruction lines, rule.
std::vector<std::string> banner_lines() {
  const std::string rule(line::rule);
  return {rule,
          "🔌 IBKR Bridge Agent Starting...",
          rule,
          std::string("Backend WebSocket URL: ") + E2E_BACKEND_URL,
          "Waiting for commands from backend...",
          "Press Ctrl+C to stop",
          rule};
}

}  // namespace e2e
