#pragma once

namespace runtime {

// The whole agent: the broker client, the banner, and the backend loop on one
// io_context until the interrupt. Returns the process's exit status.
int run_agent();

}  // namespace runtime
