#pragma once
// One request to the agent and the wait for its reply. The agent answers requests in
// order and with no identifier, so the next message after a request is its reply.
#include "backend_server.hpp"

#include <chrono>
#include <string>

namespace console {

struct Exchange {
  enum class Outcome {
    replied,
    timed_out,
    link_lost,  // the link ended (or was replaced by a new one) before the reply
    no_link,    // nothing was sent: no agent is connected
  };
  Outcome outcome = Outcome::no_link;
  std::string reply;
  std::chrono::duration<double> took{};
};

Exchange exchange(backend_console::BackendServer& server, const std::string& request,
                  std::chrono::seconds timeout);

}  // namespace console
