#pragma once
// An end-to-end session: the real agent linked to the stand-in backend, and a
// tws-sim with a journal, so a test can send requests, read the exact replies and
// check what reached "TWS".
#include <boost/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "agent_harness.hpp"

namespace tws_e2e {

using namespace std::chrono_literals;

// The journal lines of one tws-sim, read back as JSON objects.
class Journal {
 public:
  Journal();
  ~Journal();
  const std::string& path() const { return path_; }
  std::vector<boost::json::object> entries() const;
  // Entries whose "msg" is `name`, in the order received.
  std::vector<boost::json::object> of(const std::string& name) const;
  // Waits until at least `count` entries named `name` are there.
  std::vector<boost::json::object> wait_for(const std::string& name, std::size_t count,
                                            std::chrono::milliseconds timeout) const;

 private:
  std::string path_;
};

// tws-sim on `port` with a journal and a market that holds still (so values are
// known), plus any extra switches.
struct Simulator {
  explicit Simulator(unsigned short port, std::vector<std::string> extra = {});
  Journal journal;
  e2e::ChildProcess process;
};

// The agent, linked to the backend; requests go out and exact replies come back.
struct AgentSession {
  AgentSession();
  // Sends one request and returns the reply text (nullopt when none comes).
  std::optional<std::string> ask(const std::string& request, std::chrono::milliseconds timeout = 15s);
  // Sends a request that fails: the failure line, the pause, a new backend link, and
  // no reply.
  void expect_unanswered(const std::string& request);
  // Interrupts the agent and checks the orderly end.
  void expect_clean_interrupt(bool twsLinked);

  backend_console::BackendServer backend{e2e::backend_options()};
  e2e::ChildProcess agent = e2e::start_agent();
};

// A reply parsed as the object it must be; throws when no reply came.
boost::json::object parse(const std::optional<std::string>& reply);
// {"action": action, "payload": payload}, the payload given as JSON text.
std::string request(const std::string& action, const std::string& payload);

inline const std::string kConnect = R"({"action": "connect_ibkr"})";
inline const std::string kConnectLive = R"({"action": "connect_ibkr", "payload": {"mode": "live"}})";
inline const std::string kConnected = R"({"status": "Connected to IBKR"})";

}  // namespace tws_e2e
