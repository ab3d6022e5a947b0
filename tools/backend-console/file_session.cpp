/*
 * Runs a request file from start to end against one agent link. All lines are read before waiting
 * for the agent, so an unreadable file fails at once. Each line then goes through parse_line, with
 * the previous parsed reply available for $last; blank and comment lines yield nothing and take no
 * step number. A timeout, including one on the report's bar request, or a lost link stops the run
 * with exit code 1.
 */
#include "file_session.hpp"

#include "backtest_report.hpp"
#include "exchange.hpp"
#include "short_form.hpp"
#include "step_view.hpp"

#include <boost/json/serialize.hpp>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace console {

int run_file(backend_console::BackendServer& server, const Options& options) {
  const std::string& path = *options.request_file;
  std::ifstream file(path);
  if (!file) {
    std::cerr << "backend-console: cannot read " << path << '\n';
    return 2;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);

  std::cout << "Waiting for the agent to connect on port " << server.port() << "...\n" << std::flush;
  if (!server.wait_for_link(options.connect_timeout)) {
    std::cerr << "backend-console: no agent connected within " << options.connect_timeout.count()
              << " s\n";
    return 1;
  }
  std::cout << "Agent connected.\n" << std::flush;

  std::optional<boost::json::value> last_reply;
  int step = 0;
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    std::optional<boost::json::value> request;
    try {
      // Numbers count from 1 and include skipped lines, so errors point at the line as an editor
      // shows it.
      request = parse_line(lines[number - 1], last_reply ? &*last_reply : nullptr);
    } catch (const ParseError& e) {
      std::cerr << path << ':' << number << ": " << e.what() << '\n';
      return 2;
    }
    if (!request) continue;
    show_request(std::cout, ++step, *request);
    const Exchange result = exchange(server, boost::json::serialize(*request), options.reply_timeout);
    switch (result.outcome) {
      case Exchange::Outcome::replied:
        show_reply(std::cout, result.reply, result.took);
        // Empty when the reply is not JSON, so the next line's $last references get a null
        // previous reply.
        last_reply = read_reply(result.reply);
        if (last_reply &&
            write_backtest_report(server, *last_reply, options, std::cout) == ReportOutcome::timed_out) {
          std::cerr << "backend-console: no reply to the report's bar request within "
                    << options.reply_timeout.count() << " s (" << path << ':' << number << ")\n";
          return 1;
        }
        break;
      case Exchange::Outcome::timed_out:
        std::cerr << "backend-console: no reply within " << options.reply_timeout.count()
                  << " s (" << path << ':' << number << ")\n";
        return 1;
      case Exchange::Outcome::link_lost:
      case Exchange::Outcome::no_link:
        std::cerr << "backend-console: the agent dropped the link before replying (" << path << ':'
                  << number << ")\n";
        return 1;
    }
  }
  std::cout << "\nAll " << step << " requests answered.\n" << std::flush;
  return 0;
}

}  // namespace console
