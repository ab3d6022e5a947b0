#pragma once
// A loopback TLS WebSocket server standing in for the backend: the agent dials it,
// and a test, the demo or a person at the console talks to the agent through it.
//
// It serves one agent link at a time; when that link ends it accepts the next one
// (the agent dials again after a failure). The server runs its own io_context on a
// background thread; every public method is thread-safe and blocking, so a
// GoogleTest body or a console's input loop can drive it directly. Do not call the
// blocking methods from the server's own thread (that is, from inside a callback).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace backend_console {

// How an agent link ended, as the server saw it.
enum class LinkEnd {
  agent_closed,   // the agent sent a WebSocket close frame
  dropped,        // the transport ended without a close frame (EOF, reset, TLS failure)
  server_closed,  // the server closed it (close())
};

const char* describe(LinkEnd end);

struct ServerOptions {
  unsigned short port = 8443;  // 0 picks a free port; see BackendServer::port()
  std::string certificate_chain_file;  // PEM: the server certificate, then its CA chain
  std::string private_key_file;        // PEM
};

class BackendServer {
 public:
  // Binds 127.0.0.1:port and starts accepting at once. Throws when the port or the
  // certificate files cannot be used.
  explicit BackendServer(ServerOptions options);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  unsigned short port() const;

  // Number of agent links whose WebSocket handshake completed so far.
  int links_opened() const;
  // Waits until at least `count` links have been opened in total.
  bool wait_for_links(int count, std::chrono::milliseconds timeout) const;
  // Waits until a link is open right now.
  bool wait_for_link(std::chrono::milliseconds timeout) const;
  bool link_open() const;

  // Queues one text message on the open link; messages leave in the order of the
  // calls. Returns false when no link is open.
  bool send(std::string text);
  // The next text message from the agent, in arrival order across links; nullopt on
  // time-out.
  std::optional<std::string> receive(std::chrono::milliseconds timeout);
  // Waits until the current link (or the one about to be opened) has ended and
  // tells how; nullopt on time-out.
  std::optional<LinkEnd> wait_for_link_end(std::chrono::milliseconds timeout) const;
  // Starts the closing handshake on the open link and waits until it has ended.
  bool close(std::chrono::milliseconds timeout);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace backend_console
