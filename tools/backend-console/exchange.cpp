/*
 * Sends one request, then polls for its reply in 100 ms slices until a reply comes, the link ends
 * or is replaced, or the timeout passes.
 */
#include "exchange.hpp"

namespace console {

Exchange exchange(backend_console::BackendServer& server, const std::string& request,
                  std::chrono::seconds timeout) {
  using clock = std::chrono::steady_clock;
  constexpr auto slice = std::chrono::milliseconds(100);
  Exchange result;
  // Remembering the link count makes a reconnect during the wait count as link_lost, since a new
  // link will not carry the reply to this request.
  const int link = server.links_opened();
  // Returns no_link, the default outcome, with nothing sent.
  if (!server.link_open() || !server.send(request)) return result;
  const auto started = clock::now();
  const auto took = [&] { return std::chrono::duration<double>(clock::now() - started); };
  while (true) {
    if (auto reply = server.receive(slice)) {
      result.outcome = Exchange::Outcome::replied;
      result.reply = std::move(*reply);
      result.took = took();
      return result;
    }
    if (!server.link_open() || server.links_opened() != link) {
      // A reply may have come in just before the link ended.
      if (auto reply = server.receive(std::chrono::milliseconds(0))) {
        result.outcome = Exchange::Outcome::replied;
        result.reply = std::move(*reply);
      } else {
        result.outcome = Exchange::Outcome::link_lost;
      }
      result.took = took();
      return result;
    }
    if (clock::now() - started >= timeout) {
      result.outcome = Exchange::Outcome::timed_out;
      result.took = took();
      return result;
    }
  }
}

}  // namespace console
