/*
 * Runs the readline prompt until end of input, "quit" or "exit". Each loop reports link changes,
 * then reads a line. "help" prints the usage text, and other lines go through parse_line with the
 * last parsed reply. If no link is open, a request waits for one before it is sent through
 * exchange. A failed request is printed and the prompt continues; history is kept in a file under
 * HOME when HOME is set.
 */
#include "interactive_session.hpp"

#include "backtest_report.hpp"
#include "exchange.hpp"
#include "short_form.hpp"
#include "step_view.hpp"

#include <boost/json/serialize.hpp>

#include <readline/history.h>
#include <readline/readline.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace console {
namespace {

std::string history_path() {
  const char* home = std::getenv("HOME");
  // Without HOME, the empty path turns history loading and saving off.
  return home != nullptr ? std::string(home) + "/.backend_console_history" : std::string();
}

// The agent dials again after a failure; say so when the link changed while the
// person was typing.
void report_link_changes(backend_console::BackendServer& server, int& links_seen, bool& was_open) {
  // A changed link count with the link open is announced as a new connection, and a link open last
  // time but closed now as a close; storing both values each call keeps each message from
  // repeating.
  const int links = server.links_opened();
  const bool open = server.link_open();
  if (links != links_seen && open) {
    std::cout << "Agent connected.\n";
  } else if (was_open && !open) {
    std::cout << "The agent closed the link; it dials again by itself.\n";
  }
  links_seen = links;
  was_open = open;
}

// Messages that came after a reply timed out would otherwise pass for the next reply.
void show_late_messages(backend_console::BackendServer& server) {
  // Drains every queued message without waiting, tagged "late", with zero shown as the time taken.
  while (auto late = server.receive(std::chrono::milliseconds(0))) {
    std::cout << "late ";
    show_reply(std::cout, *late, std::chrono::duration<double>(0));
  }
}

}  // namespace

int run_interactive(backend_console::BackendServer& server, const Options& options) {
  std::cout << "Listening on wss://localhost:" << server.port()
            << "/ws. Type a request, \"help\" for the forms, Ctrl+D to leave.\n";
  const std::string history = history_path();
  if (!history.empty()) read_history(history.c_str());

  std::optional<boost::json::value> last_reply;
  // Starting from zero links makes the first call announce an agent that connected before the
  // prompt appeared.
  int links_seen = 0;
  bool was_open = false;
  int step = 0;
  while (true) {
    report_link_changes(server, links_seen, was_open);
    // readline returns malloc'd memory, freed by std::free when typed goes out of scope; null
    // means end of input (Ctrl+D).
    const std::unique_ptr<char, decltype(&std::free)> typed(readline("backend> "), &std::free);
    if (!typed) break;
    const std::string line = typed.get();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    add_history(line.c_str());
    if (line == "help") {
      std::cout << usage();
      continue;
    }
    if (line == "quit" || line == "exit") break;

    std::optional<boost::json::value> request;
    try {
      request = parse_line(line, last_reply ? &*last_reply : nullptr);
    } catch (const ParseError& e) {
      std::cout << "not sent: " << e.what() << '\n';
      continue;
    }
    if (!request) continue;
    if (!server.link_open()) {
      std::cout << "Waiting for the agent to connect...\n" << std::flush;
      if (!server.wait_for_link(options.connect_timeout)) {
        std::cout << "not sent: no agent connected\n";
        continue;
      }
      report_link_changes(server, links_seen, was_open);
    }
    // Done right before sending, so leftover messages are not read by exchange as this request's
    // reply.
    show_late_messages(server);
    show_request(std::cout, ++step, *request);
    const Exchange result = exchange(server, boost::json::serialize(*request), options.reply_timeout);
    switch (result.outcome) {
      case Exchange::Outcome::replied:
        show_reply(std::cout, result.reply, result.took);
        last_reply = read_reply(result.reply);
        // A bar reply that comes too late shows as a late message before the next request.
        if (last_reply) write_backtest_report(server, *last_reply, options, std::cout);
        break;
      case Exchange::Outcome::timed_out:
        std::cout << "no reply within " << options.reply_timeout.count() << " s\n";
        break;
      case Exchange::Outcome::link_lost:
      case Exchange::Outcome::no_link:
        std::cout << "the agent dropped the link without replying\n";
        break;
    }
  }
  if (!history.empty()) write_history(history.c_str());
  std::cout << '\n';
  return 0;
}

}  // namespace console
