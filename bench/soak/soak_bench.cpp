// A soak of the real agent: 100,000 requests from a stand-in backend over the real
// TLS WebSocket link, a mix of the actions that make no pause of their own (account
// summary, PnL, positions, open orders, bars and fundamentals asked of tws-sim, and
// the replies made without TWS), one after another as a backend sends them. Prints
// requests per second and the agent's resident memory (VmRSS) through the run.
//
// The peer, measured in the same run: the same requests as round trips over the
// same TLS WebSocket to a client that only echoes them (echo_peer.cpp, run as a
// process of its own like the agent). The ratio is what the agent and TWS add to
// the link's own cost. The target: the agent's memory grows by under 1 MB between
// the start (after a warm-up) and the end.
//
// Usage: agent_soak [REQUESTS]   (default 100000; the agent's ports are fixed, so
// run it alone on the machine or in a network namespace of its own).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent_harness.hpp"
#include "echo_peer.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Request {
  std::string text;
  std::string reply_start;  // every reply is checked: a soak of wrong answers proves nothing
};

const std::vector<Request> kMix = {
    {R"({"action": "get_positions"})", R"({"type": "positions", "data": [{"symbol": )"},
    {R"({"action": "get_account_summary"})", R"({"type": "account", "data": [{"tag": )"},
    {R"({"action": "get_open_orders"})", R"({"type": "open_orders", "data": [)"},
    {R"({"action": "get_pnl"})", R"({"type": "pnl", "data": [{"tag": )"},
    {R"({"action": "get_historical_data", "payload": {"symbol": "AAPL", "duration": "5 D", "candle_size": "1 day"}})",
     R"({"type": "historical", "symbol": "AAPL", "data": [{"date": )"},
    {R"({"action": "connect_ibkr"})", R"({"status": "Already connected to TWS"})"},
    {R"({"action": "get_fundamentals", "payload": {"symbol": "MSFT"}})", R"({"type": "fundamentals", "symbol": "MSFT", "data": )"},
    {R"({"action": "cancel_order", "payload": {"order_id": 999999}})", R"({"error": "Order 999999 not found"})"},
    {R"({"action": "cancel_all_orders"})", R"({"status": "success", "message": "Cancelled 0 orders"})"},
    {R"({"action": "get_quote_stream"})", "null"},
};

constexpr std::size_t kWarmUp = 1000;

long resident_kilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no VmRSS for process " + std::to_string(pid));
}

// Sends `count` requests of the mix, each after the previous reply; `check` says
// whether a reply must match the action's (the echo peer's must equal the request).
void round_trips(backend_console::BackendServer& backend, std::size_t first, std::size_t count, bool echo,
                 const std::function<void(std::size_t done)>& every_tenth = {}) {
  for (std::size_t i = first; i < first + count; ++i) {
    const Request& r = kMix[i % kMix.size()];
    if (!backend.send(r.text)) throw std::runtime_error("the link is down at request " + std::to_string(i));
    const auto reply = backend.receive(30s);
    if (!reply) throw std::runtime_error("no reply to request " + std::to_string(i) + ": " + r.text);
    if (echo ? *reply != r.text : reply->rfind(r.reply_start, 0) != 0)
      throw std::runtime_error("unexpected reply to " + r.text + ": " + reply->substr(0, 200));
    if (every_tenth && (i - first + 1) % (count / 10) == 0) every_tenth(i - first + 1);
  }
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string own_path() {
  std::vector<char> path(4096);
  const auto n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) throw std::runtime_error("cannot find this program's path");
  return std::string(path.data(), static_cast<std::size_t>(n));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--echo-peer")
    return soak::run_echo_peer(e2e::backend_port(), e2e::test_certificate("ca.pem"));
  const std::size_t requests = argc > 1 ? std::stoul(argv[1]) : 100000;
  if (requests < 10) {
    std::cerr << "usage: agent_soak [REQUESTS >= 10]\n";
    return 2;
  }

  try {
    backend_console::BackendServer backend(e2e::backend_options());
    double agent_seconds = 0;
    long linked_kb = 0, start_kb = 0, end_kb = 0;
    std::vector<long> trend;
    {
      e2e::ChildProcess sim = e2e::start_tws_sim({"--port", "7497", "--seed", "7"});
      const auto ready = sim.next_line(10s);
      if (!ready || ready->text.find("listening") == std::string::npos) throw std::runtime_error("tws-sim did not start");
      // The console log goes to /dev/null: the agent still writes every line, and
      // this process does not keep hundreds of thousands of them.
      e2e::ChildProcess agent("/bin/sh", {"-c", "exec \"$0\" >/dev/null", SOAK_AGENT_BINARY},
                              {"SSL_CERT_FILE=" + e2e::test_certificate("ca.pem")});
      if (!backend.wait_for_link(20s)) throw std::runtime_error("the agent did not link to the backend");
      backend.send(R"({"action": "connect_ibkr"})");
      if (backend.receive(20s) != R"({"status": "Connected to IBKR"})") throw std::runtime_error("connect_ibkr failed");
      linked_kb = resident_kilobytes(agent.pid());

      round_trips(backend, 0, kWarmUp, false);
      start_kb = resident_kilobytes(agent.pid());
      const auto start = Clock::now();
      round_trips(backend, kWarmUp, requests, false, [&](std::size_t) { trend.push_back(resident_kilobytes(agent.pid())); });
      agent_seconds = seconds_since(start);
      end_kb = resident_kilobytes(agent.pid());
      agent.interrupt();
      if (agent.wait_for_exit(10s) != 0) throw std::runtime_error("the agent did not end cleanly");
    }

    double echo_seconds = 0;
    {
      e2e::ChildProcess peer(own_path(), {"--echo-peer"});
      if (!backend.wait_for_link(20s)) throw std::runtime_error("the echo peer did not link to the backend");
      round_trips(backend, 0, kWarmUp, true);
      const auto start = Clock::now();
      round_trips(backend, kWarmUp, requests, true);
      echo_seconds = seconds_since(start);
      backend.close(5s);
      peer.wait_for_exit(5s);
    }

    const double n = static_cast<double>(requests);
    std::printf("requests: %zu, the mix of %zu actions in turn, after %zu to warm up\n", requests, kMix.size(), kWarmUp);
    std::printf("agent: %.2f s, %.0f requests/s, %.1f us per request\n", agent_seconds, n / agent_seconds,
                1e6 * agent_seconds / n);
    std::printf("echo peer: %.2f s, %.0f round trips/s, %.1f us per round trip\n", echo_seconds, n / echo_seconds,
                1e6 * echo_seconds / n);
    std::printf("ratio agent/echo time per request: %.2f\n", agent_seconds / echo_seconds);
    std::printf("agent VmRSS: linked %ld kB, start %ld kB, end %ld kB, growth %ld kB\n", linked_kb, start_kb, end_kb,
                end_kb - start_kb);
    std::printf("agent VmRSS every tenth of the run (kB):");
    for (long kb : trend) std::printf(" %ld", kb);
    std::printf("\ntarget growth under 1024 kB: %s\n", end_kb - start_kb < 1024 ? "met" : "MISSED");
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << "\n";
    return 1;
  }
}
