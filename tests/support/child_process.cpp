/*
 * Starts a program with posix_spawn, with its standard output and standard error each redirected
 * into a pipe. Two reader threads split the pipes into lines and store them under one mutex,
 * waking waiters through a condition variable. Readers consume standard output through a shared
 * cursor, so next_line, next_lines and wait_for_line each continue where the previous call
 * stopped. The exit status is found by polling waitpid and then cached. The destructor kills and
 * reaps a child that is still running and joins both readers.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

extern char** environ;

namespace e2e {

namespace {

// Entries are keyed by the text before '=', so extra entries replace inherited ones of the same
// name; the std::map also sorts the result by name. An entry without '=' uses its whole text as
// the key.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> by_name;
  auto add = [&](std::string_view entry) {
    const auto equals = entry.find('=');
    by_name[std::string(entry.substr(0, equals))] = std::string(entry);
  };
  for (char** entry = environ; *entry; ++entry) add(*entry);
  for (const auto& entry : extra) add(entry);
  std::vector<std::string> result;
  for (auto& [name, entry] : by_name) result.push_back(std::move(entry));
  return result;
}

// The pointers point into `texts`, so those strings must outlive the result and must not be
// resized. The trailing nullptr ends the list, as argv and envp require.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ChildProcess::ChildProcess(std::string executable, std::vector<std::string> arguments,
                           std::vector<std::string> extra_environment) {
  int pipe_ends[2];
  // With O_CLOEXEC the child keeps only the dup2'd copies on fds 1 and 2. Without it, the child
  // would also hold the pipe ends, and the reader would never see end of file.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  int error_ends[2];
  if (pipe2(error_ends, O_CLOEXEC) != 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    throw std::system_error(errno, std::generic_category(), "pipe");
  }

  // argv[0] is the executable path itself.
  std::vector<std::string> argv_texts{executable};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  auto environment_texts = merged_environment(extra_environment);
  auto argv = c_strings(argv_texts);
  auto envp = c_strings(environment_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error_ends[1], STDERR_FILENO);
  // The child starts with the default SIGINT action even if the test ignores it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // posix_spawn returns an error number instead of setting errno, so that value is what gets
  // thrown.
  const int spawned = posix_spawn(&pid_, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent's write ends must close, or the readers would wait forever after the child exits.
  close(pipe_ends[1]);
  close(error_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    close(error_ends[0]);
    throw std::system_error(spawned, std::generic_category(), "cannot start " + executable);
  }
  // The threads capture `this`, which is why copying is deleted. Each thread owns its read end,
  // and read_lines closes it.
  reader_ = std::thread([this, fd = pipe_ends[0]] { read_output(fd); });
  error_reader_ = std::thread([this, fd = error_ends[0]] { read_errors(fd); });
}

ChildProcess::~ChildProcess() {
  // A zero timeout makes one non-blocking check. A child that still runs is killed and given up to
  // ten seconds to be reaped before the readers are joined, and they end once the pipes close.
  if (!wait_for_exit(std::chrono::milliseconds(0))) {
    kill(pid_, SIGKILL);
    wait_for_exit(std::chrono::seconds(10));
  }
  if (reader_.joinable()) reader_.join();
  if (error_reader_.joinable()) error_reader_.join();
}

namespace {

// Reads `fd` to its end, handing on each chunk as it comes and then each line
// (the last one even without its newline); closes `fd`.
void read_lines(int fd, const std::function<void(std::string_view)>& on_chunk,
                const std::function<void(std::string)>& on_line) {
  std::string pending;
  char chunk[4096];
  for (;;) {
    // A read interrupted by a signal is retried. Any other error, or end of file, ends the loop.
    const ssize_t size = read(fd, chunk, sizeof chunk);
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) break;
    if (on_chunk) on_chunk(std::string_view(chunk, static_cast<std::size_t>(size)));
    pending.append(chunk, static_cast<std::size_t>(size));
    std::size_t end;
    // Splits only on '\n', so a '\r' from the child stays at the end of the line.
    while ((end = pending.find('\n')) != std::string::npos) {
      on_line(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  close(fd);
  // Output that did not end in a newline is still handed on as a final line.
  if (!pending.empty()) on_line(std::move(pending));
}

}  // namespace

// Passed on as it comes, so that sanitizer reports show in the test's log.
void ChildProcess::read_errors(int fd) {
  // Raw chunks are copied to the test's standard error before line splitting, so partial lines
  // show at once; a failed write is ignored.
  read_lines(
      fd, [](std::string_view chunk) { (void)!write(STDERR_FILENO, chunk.data(), chunk.size()); },
      [this](std::string line) {
        std::lock_guard lock(mutex_);
        error_lines_.push_back(std::move(line));
      });
}

void ChildProcess::read_output(int fd) {
  // Each line is stamped with its arrival time and wakes every waiter. closed_ is set after end of
  // file and notified too, so a waiter blocked on the condition variable wakes instead of sleeping
  // through a closed pipe.
  read_lines(fd, {}, [this](std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::move(line), Clock::now()});
    changed_.notify_all();
  });
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::optional<OutputLine> ChildProcess::next_line(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns nullopt when no line beyond the cursor arrives in time; otherwise a copy of that line,
  // and the cursor moves past it.
  if (!changed_.wait_for(lock, timeout, [&] { return cursor_ < lines_.size(); })) return std::nullopt;
  return lines_[cursor_++];
}

std::vector<std::string> ChildProcess::next_lines(std::size_t count, std::chrono::milliseconds timeout) {
  // All lines share one deadline. With a 1000 ms timeout and a first line after 400 ms, only about
  // 600 ms remain for the rest; a negative remainder is clamped to zero.
  const auto deadline = Clock::now() + timeout;
  std::vector<std::string> result;
  while (result.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto line = next_line(std::max(left, std::chrono::milliseconds(0)));
    if (!line) break;
    result.push_back(std::move(line->text));
  }
  return result;
}

std::optional<OutputLine> ChildProcess::wait_for_line(std::string_view text, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // `searched` persists across predicate calls, so each wakeup scans only the lines added since
  // the last one.
  std::size_t searched = cursor_;
  std::optional<std::size_t> found;
  changed_.wait_for(lock, timeout, [&] {
    for (; searched < lines_.size(); ++searched) {
      if (lines_[searched].text == text) {
        found = searched;
        return true;
      }
    }
    return false;
  });
  // On timeout the cursor stays put, so skipped lines can still be read with next_line.
  if (!found) return std::nullopt;
  cursor_ = *found + 1;
  return lines_[*found];
}

std::vector<std::string> ChildProcess::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& line : lines_) result.push_back(line.text);
  return result;
}

std::vector<std::string> ChildProcess::error_lines() const {
  std::lock_guard lock(mutex_);
  return error_lines_;
}

bool ChildProcess::output_closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// No signal is sent once the child has been reaped, since its pid may by then belong to another
// process.
void ChildProcess::send_signal(int signal_number) const {
  if (!status_) kill(pid_, signal_number);
}

void ChildProcess::interrupt() const { send_signal(SIGINT); }

// Polls waitpid every 10 ms until the deadline; a zero timeout makes exactly one check. A child
// ended by SIGINT (2) reports 130. Once found, the status is cached and waitpid is not called
// again.
std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!status_) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      break;
    }
    if (done < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

}  // namespace e2e
