// tws-sim: a TWS stand-in for tests and demos. See README.md in this folder.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "tws-sim/server/listener.hpp"
#include "tws-sim/server/options.hpp"
#include "tws-sim/server/venue.hpp"

namespace asio = boost::asio;

// Parses the arguments, then runs everything on one io_context until SIGINT or SIGTERM stops it.
// Exit codes: 2 for bad arguments (with usage on stderr), 0 for help or a normal stop, and 1 for
// any exception during setup or run.
int main(int argc, char** argv) {
  sim::Options options;
  try {
    options = sim::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "tws-sim: %s\n%s", e.what(), sim::usage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(sim::usage().c_str(), stdout);
    return 0;
  }
  try {
    // io.run is called only from this thread, so the client coroutine and the market coroutine
    // interleave on venue but never run in parallel.
    asio::io_context io(1);
    sim::Venue venue(options);
    // Binds the loopback address only. The printed port is read back from the acceptor, so a port
    // option of 0 reports the port the system chose.
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), options.port});
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
    asio::co_spawn(io, sim::accept_clients(acceptor, venue), asio::detached);
    asio::co_spawn(io, venue.run_market(), asio::detached);
    // Tests wait for this line before they connect.
    std::printf("tws-sim listening on 127.0.0.1:%u (seed %llu, server version %d)\n", acceptor.local_endpoint().port(),
                static_cast<unsigned long long>(options.seed), options.serverVersion);
    // Flushed so a reader on a pipe sees the line before io.run blocks.
    std::fflush(stdout);
    io.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tws-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
