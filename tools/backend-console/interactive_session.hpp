#pragma once
// The prompt: a person types requests with line editing and history, and sees each
// reply as soon as it comes.
#include "backend_server.hpp"
#include "console_options.hpp"

namespace console {

int run_interactive(backend_console::BackendServer& server, const Options& options);

}  // namespace console
