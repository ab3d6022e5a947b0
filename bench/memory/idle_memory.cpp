// Starts the agent against a local backend, lets it connect and answer one request,
// waits until it is idle, and prints its resident memory from /proc. Beside it, in
// the same run, the same figures for a peer that holds nothing but a TLS link to the
// same backend: `openssl s_client`, which loads the same libssl and libcrypto.
// Most of a small program's resident memory is shared library pages (libcrypto alone
// is several MB), so the anonymous part (heap, stack, data) is printed as well: it is
// what the agent itself holds.
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "agent_harness.hpp"

namespace {

struct Resident {
  long total_kb = -1;      // VmRSS
  long anonymous_kb = -1;  // RssAnon
  long files_kb = -1;      // RssFile: executable and shared library pages
};

long status_kilobytes(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

Resident resident(pid_t pid) {
  return {status_kilobytes(pid, "VmRSS"), status_kilobytes(pid, "RssAnon"), status_kilobytes(pid, "RssFile")};
}

void print(const char* who, const Resident& r) {
  std::cout << who << ": VmRSS " << r.total_kb << " kB (anonymous " << r.anonymous_kb << " kB, files "
            << r.files_kb << " kB)\n";
}

}  // namespace

int main() {
  using namespace e2e;
  backend_console::BackendServer backend(backend_options());
  Resident agent_memory;
  {
    ChildProcess agent = start_agent();
    if (!agent.wait_for_line(line::connected, 20s) || !backend.wait_for_link(5s)) {
      std::cerr << "the agent did not connect\n";
      return 1;
    }
    // One request and its reply, so the steady state includes the JSON path.
    backend.send(R"({"action": "get_positions"})");
    if (!backend.receive(10s)) {
      std::cerr << "no reply from the agent\n";
      return 1;
    }
    std::this_thread::sleep_for(2s);
    agent_memory = resident(agent.pid());
    agent.interrupt();
    agent.wait_for_exit(10s);
  }

  // The backend takes one link at a time; the agent's is over, so the peer's TLS
  // handshake completes at once. -ign_eof keeps it connected and idle.
  ChildProcess peer = start_program("/usr/bin/openssl", {"s_client", "-quiet", "-ign_eof", "-verify_return_error", "-CAfile",
                                                test_certificate("ca.pem"), "-connect",
                                                "localhost:" + std::to_string(backend_port())});
  std::this_thread::sleep_for(2s);
  const Resident peer_memory = resident(peer.pid());
  peer.interrupt();
  peer.wait_for_exit(5s);

  print("agent, linked and idle", agent_memory);
  print("peer (openssl s_client, linked and idle)", peer_memory);
  if (agent_memory.total_kb <= 0 || peer_memory.total_kb <= 0) return 1;
  std::cout << "ratio agent/peer: VmRSS " << static_cast<double>(agent_memory.total_kb) / peer_memory.total_kb
            << ", anonymous " << static_cast<double>(agent_memory.anonymous_kb) / peer_memory.anonymous_kb << "\n"
            << "target VmRSS under 10 MB (10240 kB): " << (agent_memory.total_kb < 10240 ? "within" : "above")
            << "\n";
  return 0;
}
