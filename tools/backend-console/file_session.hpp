#pragma once
// --file: sends the requests of a file one by one, each after the previous reply,
// and shows every step. For demos and scripted checks.
#include "backend_server.hpp"
#include "console_options.hpp"

namespace console {

// 0 when every request got its reply; 1 when the agent did not connect, dropped
// the link or let a reply time out; 2 for a file that cannot be read or a line
// that is not a request.
int run_file(backend_console::BackendServer& server, const Options& options);

}  // namespace console
