// backend-console: plays the backend for a local agent. See console_options.cpp
// for the command line.
#include "backend_server.hpp"
#include "console_options.hpp"
#include "file_session.hpp"
#include "interactive_session.hpp"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

// Exit codes: 0 for help, 2 for a usage error or an unusable report folder, 1 when the server
// cannot listen; otherwise the session's own code.
int main(int argc, char** argv) {
  console::Options options;
  try {
    options = console::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const console::UsageError& e) {
    std::cerr << "backend-console: " << e.what() << "\n\n" << console::usage();
    return 2;
  }
  if (options.help) {
    std::cout << console::usage();
    return 0;
  }
  // The folder is made once at start, so a bad --report fails before any agent connects;
  // is_directory also refuses a path that exists but is not a folder.
  if (options.report_dir) {
    std::error_code error;
    std::filesystem::create_directories(*options.report_dir, error);
    if (error || !std::filesystem::is_directory(*options.report_dir, error)) {
      std::cerr << "backend-console: cannot make the report folder " << *options.report_dir
                << (error ? ": " + error.message() : std::string()) << '\n';
      return 2;
    }
  }
  // optional lets the server be built inside the try yet used after it.
  std::optional<backend_console::BackendServer> server;
  try {
    server.emplace(backend_console::ServerOptions{options.port, options.certificate_file,
                                                  options.key_file});
  } catch (const std::exception& e) {
    std::cerr << "backend-console: cannot listen on port " << options.port << ": " << e.what()
              << '\n';
    return 1;
  }
  return options.request_file ? console::run_file(*server, options)
                              : console::run_interactive(*server, options);
}
