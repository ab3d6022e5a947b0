#pragma once
// The command line of backend-console.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace console {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  unsigned short port = 8443;
  std::string certificate_file = "localhost.pem";
  std::string key_file = "localhost.key";
  std::optional<std::string> request_file;  // --file: run it instead of prompting
  std::optional<std::string> report_dir;    // --report: write a page for every backtest reply here
  std::chrono::seconds reply_timeout{60};
  std::chrono::seconds connect_timeout{60};
  bool help = false;
};

Options parse_options(const std::vector<std::string>& arguments);
const char* usage();

}  // namespace console
