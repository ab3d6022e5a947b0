// Starts the agent against a local backend, lets it connect and answer one request,
// waits until it is idle, and prints its resident memory from /proc.
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "agent_harness.hpp"

namespace {

// "VmRSS" -> "3456 kB", as the kernel reports it.
std::string status_field(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  }
  return "?";
}

long kilobytes(const std::string& field) { return field == "?" ? -1 : std::stol(field); }

}  // namespace

int main() {
  using namespace e2e;
  backend_console::BackendServer backend(backend_options());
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

  const std::string rss = status_field(agent.pid(), "VmRSS");
  const std::string peak = status_field(agent.pid(), "VmHWM");
  const long resident = kilobytes(rss);
  std::cout << "agent idle resident memory: VmRSS " << rss << ", VmHWM " << peak << " ("
            << (resident >= 0 && resident < 10 * 1024 ? "within" : "above") << " the 10 MB target)\n";
  agent.interrupt();
  agent.wait_for_exit(10s);
  return resident >= 0 ? 0 : 1;
}
