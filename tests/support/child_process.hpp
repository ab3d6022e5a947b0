#pragma once
// A program under test, started as a child process: its standard output is captured
// line by line (each line with the moment it arrived), its standard error is captured
// too and passed on to the test's own, and it can be interrupted and reaped.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

struct OutputLine {
  std::string text;
  Clock::time_point at;
};

class ChildProcess {
 public:
  // Starts `executable` with `arguments`. `extra_environment` entries ("NAME=value")
  // are added to (or replace) the test's own environment. Throws when it cannot start.
  ChildProcess(std::string executable, std::vector<std::string> arguments,
               std::vector<std::string> extra_environment = {});
  // Kills the child if it still runs, so a failed test leaves nothing behind.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Reading goes forward from a cursor that starts at the first line.
  // The next line after the cursor, within `timeout`; moves the cursor past it.
  std::optional<OutputLine> next_line(std::chrono::milliseconds timeout);
  // The next `count` lines (fewer if they do not come within `timeout` in total).
  std::vector<std::string> next_lines(std::size_t count, std::chrono::milliseconds timeout);
  // Skips to the first line at or after the cursor that equals `text` exactly;
  // moves the cursor past it. nullopt (cursor unchanged) when it does not come in time.
  std::optional<OutputLine> wait_for_line(std::string_view text, std::chrono::milliseconds timeout);
  // Every line captured so far, whatever the cursor.
  std::vector<std::string> lines() const;
  // Every line written to standard error so far.
  std::vector<std::string> error_lines() const;
  // Whether standard output has been closed (the child ended or closed it).
  bool output_closed() const;

  void send_signal(int signal_number) const;
  void interrupt() const;  // SIGINT, as Ctrl+C would
  // The exit status, or 128 + the signal number when a signal ended it; nullopt
  // while it still runs after `timeout`.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

 private:
  void read_output(int fd);
  void read_errors(int fd);

  pid_t pid_ = -1;
  std::optional<int> status_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<OutputLine> lines_;
  std::size_t cursor_ = 0;
  bool closed_ = false;
  std::vector<std::string> error_lines_;
  std::thread reader_;
  std::thread error_reader_;
};

}  // namespace e2e
