/*
 * Runs tws-sim and the real agent for one test and reads back both sides. Journal owns a temporary
 * file that tws-sim appends one JSON line per message to, and every query re-reads the whole file.
 * Simulator builds its journal before starting the process, since members are built in declaration
 * order, then blocks until tws-sim prints that it is listening. AgentSession waits for the agent's
 * start-up lines and its backend link before any request is sent; expect_unanswered and
 * expect_clean_interrupt then read the agent's output in the order it prints.
 */
#include "tws_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tws_e2e {

Journal::Journal() {
  // mkstemp replaces the XXXXXX in place and creates the file, so it already exists and reads as
  // empty before tws-sim writes anything.
  std::string name = (std::filesystem::temp_directory_path() / "tws-sim-journal-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("cannot make a journal file");
  // Only the path is kept; tws-sim opens the file itself through --journal.
  close(fd);
  path_ = name;
}

Journal::~Journal() { std::remove(path_.c_str()); }

// The file is read from the start on every call, so each result reflects everything tws-sim has
// written so far. Blank lines are skipped.
std::vector<boost::json::object> Journal::entries() const {
  std::vector<boost::json::object> out;
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(boost::json::parse(line).as_object());
  return out;
}

std::vector<boost::json::object> Journal::of(const std::string& name) const {
  std::vector<boost::json::object> out;
  for (auto& e : entries())
    if (e.at("msg").as_string() == name) out.push_back(std::move(e));
  return out;
}

// Polls every 20 ms until count entries appear or the timeout passes, then returns whatever was
// found, possibly fewer than count, so callers check the size themselves.
std::vector<boost::json::object> Journal::wait_for(const std::string& name, std::size_t count,
                                                   std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  auto found = of(name);
  while (found.size() < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
    found = of(name);
  }
  return found;
}

namespace {
std::vector<std::string> simulator_arguments(unsigned short port, const std::string& journal,
                                             std::vector<std::string> extra) {
  // A tick every 3600000 ms, one hour, keeps prices from moving during a test. Extra switches go
  // after the fixed ones.
  std::vector<std::string> args{"--port", std::to_string(port), "--journal", journal, "--tick-ms", "3600000"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}
}  // namespace

Simulator::Simulator(unsigned short port, std::vector<std::string> extra)
    : process(e2e::start_tws_sim(simulator_arguments(port, journal.path(), std::move(extra)))) {
  const auto ready = process.next_line(10s);
  // Any first line without "listening" within 10 s, or no line at all, throws and ends the test.
  if (!ready || ready->text.find("listening") == std::string::npos)
    throw std::runtime_error("tws-sim did not start");
}

AgentSession::AgentSession() {
  auto expected = e2e::banner_lines();
  expected.push_back(std::string(e2e::line::connecting));
  expected.push_back(std::string(e2e::line::connected));
  // The banner, connecting and connected lines must come in exactly this order before the backend
  // link is awaited.
  EXPECT_EQ(agent.next_lines(expected.size(), 10s), expected);
  EXPECT_TRUE(backend.wait_for_link(5s));
}

std::optional<std::string> AgentSession::ask(const std::string& request, std::chrono::milliseconds timeout) {
  // nullopt when the send fails or no reply arrives within the timeout.
  if (!backend.send(request)) return std::nullopt;
  return backend.receive(timeout);
}

void AgentSession::expect_unanswered(const std::string& request) {
  ASSERT_TRUE(backend.send(request));
  std::optional<e2e::OutputLine> line;
  do {
    line = agent.next_line(10s);
  } while (line && line->text.rfind(e2e::line::unexpected_error_prefix, 0) != 0);
  ASSERT_TRUE(line.has_value()) << "no failure line";
  EXPECT_EQ(agent.next_lines(1, 5s), std::vector<std::string>{std::string(e2e::line::reconnecting)});
  // A second backend link must open and be up, and the failed request must stay unanswered for 200
  // ms.
  EXPECT_TRUE(backend.wait_for_links(2, 10s));
  EXPECT_TRUE(backend.wait_for_link(5s));
  EXPECT_EQ(backend.receive(200ms), std::nullopt);
}

void AgentSession::expect_clean_interrupt(bool twsLinked) {
  agent.interrupt();
  EXPECT_EQ(agent.wait_for_exit(10s), 0);
  EXPECT_TRUE(agent.wait_for_line(std::string(e2e::line::shutting_down), 2s));
  // With TWS linked, the TWS disconnection line follows shutting down; without a link, no line may
  // follow within 1 s.
  const auto last = agent.next_line(1s);
  if (twsLinked) {
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->text, e2e::line::tws_disconnected);
  } else {
    EXPECT_FALSE(last.has_value());
  }
}

boost::json::object parse(const std::optional<std::string>& reply) {
  if (!reply) throw std::runtime_error("no reply");
  return boost::json::parse(*reply).as_object();
}

std::string request(const std::string& action, const std::string& payload) {
  // The payload is inserted raw, so it must already be valid JSON text.
  return R"({"action": ")" + action + R"(", "payload": )" + payload + "}";
}

}  // namespace tws_e2e
