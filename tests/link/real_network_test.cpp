// The backend link on networks as they are: a backend that pings and drops a peer
// which does not answer, a link that a proxy freezes without closing it, and a name
// server that never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent_harness.hpp"

namespace {

using namespace e2e;
using backend_console::BackendServer;

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The next line of `process` that starts with `prefix`, within `timeout`.
std::optional<OutputLine> next_line_starting(ChildProcess& process, std::string_view prefix,
                                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    auto next = process.next_line(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (!next) return std::nullopt;
    if (starts_with(next->text, prefix)) return next;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------
// Keep-alive pings of the backend while a handler works.

TEST(PingingBackend, GetsTheReplyOfAHandlerThatOutlastsItsPingTimeoutAndLaterRepliesInOrder) {
  ChildProcess tws = start_tws_sim({"--port", "7497", "--seed", "7"});
  ASSERT_TRUE(tws.next_line(10s)) << "the simulator did not start";
  const std::string connect = R"({"action": "connect_ibkr", "payload": {"mode": "paper"}})";
  // Five rows at a second each: well past one ping interval plus its timeout.
  const std::string scan = R"({"action": "scan_market", "payload": {"scan_type": "gainers", "num_results": 5}})";
  const std::string positions = R"({"action": "get_positions"})";
  ChildProcess backend = start_program(
      "/usr/bin/python3", {LINK_TEST_DIR "/pinging_backend.py", "--port", std::to_string(backend_port()), "--cert",
                           test_certificate("localhost.pem"), "--key", test_certificate("localhost.key"),
                           "--ping-interval", "1", "--ping-timeout", "1", "--gap", "1", connect, scan, positions});
  ASSERT_TRUE(backend.wait_for_line("listening", 10s));
  ChildProcess agent = start_agent();
  ASSERT_TRUE(backend.wait_for_line("link opened", 10s));

  EXPECT_TRUE(backend.wait_for_line(R"(received {"status": "Connected to IBKR"})", 15s));
  const auto scan_reply = backend.next_line(20s);
  ASSERT_TRUE(scan_reply);
  EXPECT_TRUE(starts_with(scan_reply->text, R"(received {"type": "scanner", "data": [{)")) << scan_reply->text;
  const auto positions_reply = backend.next_line(10s);
  ASSERT_TRUE(positions_reply);
  EXPECT_TRUE(starts_with(positions_reply->text, R"(received {"type": "positions", "data": )"))
      << positions_reply->text;

  // The agent took the positions request, which came during the scan, only after the
  // scan's reply, and the scan did outlast the backend's patience for a silent peer.
  const auto scan_received = agent.wait_for_line(std::string(line::received_prefix) + scan, 1s);
  ASSERT_TRUE(scan_received);
  const auto scan_sent = next_line_starting(agent, line::sending_prefix, 1s);
  ASSERT_TRUE(scan_sent);
  EXPECT_TRUE(starts_with(scan_sent->text, std::string(line::sending_prefix) + R"({"type": "scanner")"));
  EXPECT_GE(scan_sent->at - scan_received->at, 4s);
  const auto after_scan = agent.next_line(1s);
  ASSERT_TRUE(after_scan);
  EXPECT_EQ(after_scan->text, std::string(line::received_prefix) + positions);

  // One link the whole time.
  const auto lines = agent.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(line::connected)), 1);
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(10s), 0);
  EXPECT_TRUE(backend.wait_for_line("link ended 1001", 5s));
}

// ---------------------------------------------------------------------------------
// A link that goes silent without a close or a reset.

// A TCP relay from the agent's backend port to a backend elsewhere that can freeze
// the links it carries: it stops moving bytes either way and keeps both sockets open,
// as a NAT or a proxy does when it forgets a connection. Later links are relayed.
class FreezingRelay {
 public:
  FreezingRelay(unsigned short listen_port, unsigned short target_port) : target_port_(target_port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(listen_port);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
      throw std::runtime_error("relay cannot listen");
    worker_ = std::thread([this] { relay(); });
  }
  ~FreezingRelay() {
    done_ = true;
    worker_.join();
    for (const auto& pair : pairs_) {
      ::close(pair.agent);
      ::close(pair.backend);
    }
    ::close(listener_);
  }
  FreezingRelay(const FreezingRelay&) = delete;
  FreezingRelay& operator=(const FreezingRelay&) = delete;

  // Freezes every link relayed so far.
  void freeze() { freeze_requested_ = true; }
  // Closes the frozen links, as the relay would once it has forgotten them.
  void drop_frozen() { drop_requested_ = true; }

 private:
  struct Pair {
    int agent;
    int backend;
    bool frozen = false;
  };

  static sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // Moves what is waiting on `from` to `to`; false when `from` has ended.
  static bool move_bytes(int from, int to) {
    std::array<char, 16384> buffer;
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got <= 0) return false;
    for (ssize_t sent = 0; sent < got;) {
      const ssize_t n = ::send(to, buffer.data() + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += n;
    }
    return true;
  }

  void relay() {
    while (!done_) {
      if (freeze_requested_.exchange(false))
        for (auto& pair : pairs_) pair.frozen = true;
      if (drop_requested_.exchange(false))
        std::erase_if(pairs_, [](const Pair& pair) {
          if (pair.frozen) {
            ::close(pair.agent);
            ::close(pair.backend);
          }
          return pair.frozen;
        });
      std::vector<pollfd> watched{{listener_, POLLIN, 0}};
      for (const auto& pair : pairs_)
        if (!pair.frozen) {
          watched.push_back({pair.agent, POLLIN, 0});
          watched.push_back({pair.backend, POLLIN, 0});
        }
      if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
      if (watched[0].revents & POLLIN) accept_one();
      for (std::size_t i = 1; i < watched.size(); ++i) {
        if (!watched[i].revents) continue;
        auto pair = std::find_if(pairs_.begin(), pairs_.end(),
                                 [&](const Pair& p) { return p.agent == watched[i].fd || p.backend == watched[i].fd; });
        if (pair == pairs_.end() || pair->frozen) continue;
        const bool from_agent = pair->agent == watched[i].fd;
        if (!move_bytes(watched[i].fd, from_agent ? pair->backend : pair->agent)) {
          ::close(pair->agent);
          ::close(pair->backend);
          pairs_.erase(pair);
        }
      }
    }
  }

  void accept_one() {
    const int agent = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (agent < 0) return;
    const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(target_port_);
    if (::connect(backend, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(agent);
      ::close(backend);
      return;
    }
    pairs_.push_back({agent, backend});
  }

  unsigned short target_port_;
  int listener_ = -1;
  std::vector<Pair> pairs_;
  std::atomic<bool> freeze_requested_{false};
  std::atomic<bool> drop_requested_{false};
  std::atomic<bool> done_{false};
  std::thread worker_;
};

// The agent, linked to the stand-in backend through the relay.
struct RelayedAgent {
  BackendServer backend{{0, test_certificate("localhost.pem"), test_certificate("localhost.key")}};
  FreezingRelay relay{backend_port(), backend.port()};
  ChildProcess agent = start_agent();

  bool linked() { return agent.wait_for_line(line::connected, 10s) && backend.wait_for_link(5s); }
};

TEST(SilentLink, IsTakenAsClosedAndRedialledWithinAMinute) {
  RelayedAgent session;
  auto& [backend, relay, agent] = session;
  ASSERT_TRUE(session.linked());
  // The link works through the relay.
  ASSERT_TRUE(backend.send(R"({"action": "get_positions"})"));
  ASSERT_EQ(backend.receive(10s), R"({"type": "positions", "data": []})");
  ASSERT_TRUE(agent.wait_for_line(std::string(line::sending_prefix) + R"({"type": "positions", "data": []})", 5s));

  relay.freeze();
  const auto frozen_at = Clock::now();
  const auto closed = agent.next_line(60s);
  ASSERT_TRUE(closed) << "the agent did not notice the silent link";
  EXPECT_EQ(closed->text, line::link_closed);
  // Pings are sent after a quiet spell, not at once: a healthy quiet link is kept.
  EXPECT_GE(closed->at - frozen_at, 15s);
  // The stand-in backend serves one link at a time: the frozen one must go first.
  relay.drop_frozen();
  EXPECT_EQ(agent.next_lines(3, 10s), (std::vector<std::string>{std::string(line::reconnecting),
                                                                std::string(line::connecting),
                                                                std::string(line::connected)}));
  EXPECT_LE(Clock::now() - frozen_at, 60s);
  EXPECT_TRUE(backend.wait_for_links(2, 5s));
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(10s), 0);
}

// The first Ctrl+C waits for the backend to answer the closing handshake, which a
// frozen link never does; the second one ends the agent at once and in order, with
// the handshake still pending.
TEST(SilentLink, SecondInterruptDuringTheClosingHandshakeEndsTheAgentAtOnce) {
  RelayedAgent session;
  auto& [backend, relay, agent] = session;
  ASSERT_TRUE(session.linked());
  relay.freeze();
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(500ms), std::nullopt) << "the closing handshake did not wait for the backend";
  agent.interrupt();
  const auto second_at = Clock::now();
  EXPECT_EQ(agent.wait_for_exit(5s), 0);
  EXPECT_LT(Clock::now() - second_at, 1s);
  EXPECT_EQ(agent.next_lines(2, 2s), (std::vector<std::string>{"", std::string(line::shutting_down)}));
}

// ---------------------------------------------------------------------------------
// A name lookup that never ends.

// A UDP socket on the DNS port that takes queries and never answers.
struct SilentNameServer {
  int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  bool bound = false;

  SilentNameServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SilentNameServer() { ::close(socket); }

  bool query_arrives(int timeout_ms) const {
    pollfd watched{socket, POLLIN, 0};
    return ::poll(&watched, 1, timeout_ms) == 1;
  }
};

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(NameLookup, InterruptDuringALookupThatNeverEndsStopsTheAgentAtOnce) {
  if (::system("unshare --mount true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
  SilentNameServer name_server;
  if (!name_server.bound) GTEST_SKIP() << "cannot take the DNS port in this network";
  // In a mount namespace of its own the agent finds host names only through a name
  // server on this machine that takes its time: half a minute per try, five tries.
  const std::string hosts = write_file("nsswitch-dns-only.conf", "hosts: dns\n");
  const std::string resolver = write_file("resolv-silent.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
  ChildProcess agent("/usr/bin/unshare",
                     {"--mount", "/bin/sh", "-c",
                      "mount --bind \"$1\" /etc/nsswitch.conf && mount --bind \"$2\" /etc/resolv.conf && exec \"$3\"",
                      "in-mount-namespace", hosts, resolver, AGENT_BINARY});
  ASSERT_TRUE(agent.wait_for_line(line::connecting, 10s));
  ASSERT_TRUE(name_server.query_arrives(10000)) << "the lookup did not reach the name server";

  agent.interrupt();
  const auto interrupted_at = Clock::now();
  EXPECT_EQ(agent.wait_for_exit(10s), 0);
  EXPECT_LE(Clock::now() - interrupted_at, 1s);
  EXPECT_EQ(agent.next_lines(3, 2s), (std::vector<std::string>{"", std::string(line::shutting_down)}));
}

}  // namespace
