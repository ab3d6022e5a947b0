#pragma once
// Steps shared by the fault tables: a request that must go unanswered, and the
// proof that the agent links again once a healthy TWS is back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tws_session.hpp"

namespace tws_faults {

using namespace std::chrono_literals;

// The request gets no reply: the agent shows the failure, closes the backend link
// and dials again. `patience` covers the client's own time-outs (10 s to link).
inline void expect_failure_path(tws_e2e::AgentSession& session, const std::string& request,
                                std::chrono::milliseconds patience = 20s) {
  const int links_before = session.backend.links_opened();
  ASSERT_TRUE(session.backend.send(request));
  ASSERT_TRUE(session.backend.wait_for_link_end(patience)) << "the agent kept the request in work";
  EXPECT_EQ(session.backend.receive(0ms), std::nullopt) << "a failed request was answered";
  // The agent closes the link before it prints why.
  EXPECT_TRUE(session.agent.wait_for_line(std::string(e2e::line::reconnecting), 5s));
  bool failure_shown = false;
  for (const auto& line : session.agent.lines())
    failure_shown |= line.rfind(e2e::line::unexpected_error_prefix, 0) == 0;
  EXPECT_TRUE(failure_shown);
  EXPECT_TRUE(session.backend.wait_for_links(links_before + 1, 10s));
  EXPECT_TRUE(session.backend.wait_for_link(5s));
}

// Whether the agent told the person at the console that a live TWS link was lost.
inline bool reported_link_loss(const tws_e2e::AgentSession& session) {
  for (const auto& line : session.agent.error_lines())
    if (line.rfind("⚠️ TWS link lost: ", 0) == 0) return true;
  return false;
}

// With tws-sim on the paper port, connect_ibkr links and a query is answered.
inline void expect_links_again(tws_e2e::AgentSession& session) {
  EXPECT_EQ(session.ask(tws_e2e::kConnect), tws_e2e::kConnected);
  EXPECT_EQ(session.ask(R"({"action": "get_positions"})").value_or("").rfind(R"({"type": "positions", "data": [{)", 0),
            0u);
}

// The agent's resident memory in kB, from /proc.
inline long resident_kilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace tws_faults
