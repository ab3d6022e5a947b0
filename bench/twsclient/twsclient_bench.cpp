// How fast the client turns TWS frames into state, and how long a contract
// lookup takes against tws-sim on loopback. The bare loopback round trip
// (BM_LoopbackRoundTrip) is the yardstick for the lookup: the ratio of the two is
// what the client and the simulator add to the network's own cost.
#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "twsclient/client/client_state.hpp"
#include "twsclient/client/message_table.hpp"
#include "twsclient/client/tws_client.hpp"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

std::string framed(const std::vector<std::string>& fields) {
  std::string payload;
  for (const auto& f : fields) {
    payload += f;
    payload.push_back('\0');
  }
  return tws::wire::frame(payload);
}

constexpr int kFramesPerBatch = 1000;

// Cuts a batch of frames out of one buffer and applies each to the state, as the
// read loop does with what a socket read returns.
void decode_batch(benchmark::State& state, const std::string& batch, tws::ClientState& client_state) {
  for (auto _ : state) {
    tws::wire::FrameSplitter splitter;
    splitter.append(batch);
    while (auto payload = splitter.next()) tws::dispatch_message(*payload, client_state);
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerBatch);
}

void BM_DecodeTickFrames(benchmark::State& state) {
  asio::io_context io;
  tws::ClientState client_state(io.get_executor());
  auto quote = std::make_shared<broker::LiveQuote>();
  client_state.track_quote(5, quote);
  std::string batch;
  for (int i = 0; i < kFramesPerBatch; ++i) {
    if (i % 2 == 0)
      batch += framed({"1", "6", "5", i % 4 == 0 ? "1" : "2", std::to_string(150 + i % 7) + ".25", "300", "0"});
    else
      batch += framed({"2", "6", "5", "8", std::to_string(1000000 + i)});
  }
  decode_batch(state, batch, client_state);
  benchmark::DoNotOptimize(quote->bid);
}
BENCHMARK(BM_DecodeTickFrames);

void BM_DecodeOrderStatusFrames(benchmark::State& state) {
  asio::io_context io;
  tws::ClientState client_state(io.get_executor());
  auto handle = std::make_shared<broker::OrderHandle>();
  handle->order.orderId = 42;
  client_state.track_order(handle);
  std::string batch;
  for (int i = 0; i < kFramesPerBatch; ++i)
    batch += framed({"3", "42", "Submitted", std::to_string(i % 100), std::to_string(100 - i % 100), "150.25",
                     "987654", "0", "150.25", "1", "", "0"});
  decode_batch(state, batch, client_state);
  benchmark::DoNotOptimize(handle->orderStatus);
}
BENCHMARK(BM_DecodeOrderStatusFrames);

// One small frame out and back over loopback TCP, echoed by a plain thread.
void BM_LoopbackRoundTrip(benchmark::State& state) {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  std::thread echo([&] {
    tcp::socket peer(io);
    acceptor.accept(peer);
    peer.set_option(tcp::no_delay(true));
    char buffer[256];
    boost::system::error_code ec;
    for (;;) {
      const auto n = peer.read_some(asio::buffer(buffer), ec);
      if (ec) return;
      asio::write(peer, asio::buffer(buffer, n), ec);
      if (ec) return;
    }
  });
  tcp::socket client(io);
  client.connect(acceptor.local_endpoint());
  client.set_option(tcp::no_delay(true));
  const std::string message = framed({"9", "8", "7", "0", "AAPL", "STK", "", "0", "", "", "SMART", "", "USD"});
  std::string reply(message.size(), '\0');
  for (auto _ : state) {
    asio::write(client, asio::buffer(message));
    asio::read(client, asio::buffer(reply));
  }
  client.close();
  echo.join();
}
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();

#ifdef TWS_SIM_BINARY
// tws-sim as a child process on a free loopback port, stopped at the end.
class SimProcess {
 public:
  explicit SimProcess(int port) {
    const std::string port_text = std::to_string(port);
    const char* argv[] = {TWS_SIM_BINARY, "--port", port_text.c_str(), "--seed", "7", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ok_ = posix_spawn(&pid_, TWS_SIM_BINARY, &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~SimProcess() {
    if (!ok_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = 0;
  bool ok_ = false;
};

int free_port() {
  asio::io_context io;
  tcp::acceptor probe(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  return probe.local_endpoint().port();
}

// Runs `body` to its end on `io`.
void run(asio::io_context& io, std::function<asio::awaitable<void>()> body) {
  bool done = false;
  std::exception_ptr failure;
  // A context that ran out of work stays stopped until restarted.
  io.restart();
  asio::co_spawn(io, body(), [&](std::exception_ptr e) {
    failure = e;
    done = true;
  });
  while (!done) io.run_one();
  if (failure) std::rethrow_exception(failure);
}

asio::awaitable<void> pause(std::chrono::milliseconds d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

// What find_contract asks first: the contract details of a stock by symbol.
void BM_QualifyContractAgainstSim(benchmark::State& state) {
  const int port = free_port();
  SimProcess sim(port);
  if (!sim.ok()) {
    state.SkipWithError("tws-sim did not start");
    return;
  }
  asio::io_context io;
  tws::TwsClient client(io.get_executor());
  bool linked = false;
  for (int attempt = 0; attempt < 50 && !linked; ++attempt) {
    try {
      run(io, [&]() -> asio::awaitable<void> {
        auto linking = client.connect("127.0.0.1", port, 1);
        co_await std::move(linking);
      });
      linked = true;
    } catch (const std::exception&) {
      run(io, [] { return pause(std::chrono::milliseconds(100)); });
    }
  }
  if (!linked) {
    state.SkipWithError("could not link to tws-sim");
    return;
  }
  broker::Contract stock;
  stock.symbol = "AAPL";
  stock.secType = "STK";
  stock.exchange = "SMART";
  stock.currency = "USD";
  for (auto _ : state) {
    std::vector<broker::Contract> found;
    run(io, [&]() -> asio::awaitable<void> {
      auto lookup = client.qualifyContract(stock);
      found = co_await std::move(lookup);
    });
    // An empty answer is TWS's "no security definition": timing it would time an error path.
    if (found.empty() || found.front().conId == 0) {
      state.SkipWithError("the lookup found no contract for AAPL");
      break;
    }
  }
  client.disconnect();
}
BENCHMARK(BM_QualifyContractAgainstSim)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
