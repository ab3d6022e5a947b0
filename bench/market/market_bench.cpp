// The whole time of a quote and of a default five-row scan, sent by a stand-in
// backend to the real agent, which asks tws-sim through its TWS client. Both
// actions pause on purpose (2 s per quote, 1 s per scan row) to let ticks arrive;
// the time left over is the agent's own work plus the simulator's and loopback's,
// and must stay under 1 % of the pauses.
//
// The agent dials its compiled-in backend port and the simulator takes TWS's paper
// port 7497: run the benchmark alone on the machine.
#include <benchmark/benchmark.h>

#include <boost/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "agent_harness.hpp"

namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

class Rig {
 public:
  Rig()
      : sim_(e2e::start_tws_sim({"--port", "7497"})),
        backend_(e2e::backend_options()),
        agent_(e2e::start_agent()) {
    const auto ready = sim_.next_line(10s);
    if (!ready || ready->text.find("listening") == std::string::npos) throw std::runtime_error("tws-sim did not start");
    if (!backend_.wait_for_link(15s)) throw std::runtime_error("the agent did not link to the backend");
    ask(R"({"action": "connect_ibkr"})");
  }

  // One request and its reply, and the time from sending to receiving.
  std::pair<boost::json::value, Seconds> timed_ask(const std::string& request) {
    const auto start = std::chrono::steady_clock::now();
    boost::json::value reply = ask(request);
    return {std::move(reply), std::chrono::steady_clock::now() - start};
  }

 private:
  boost::json::value ask(const std::string& request) {
    if (!backend_.send(request)) throw std::runtime_error("no link to the agent");
    const auto reply = backend_.receive(60s);
    if (!reply) throw std::runtime_error("no reply to " + request);
    boost::json::value parsed = boost::json::parse(*reply);
    if (const auto* object = parsed.if_object(); object && object->contains("error"))
      throw std::runtime_error("error reply to " + request + ": " + *reply);
    return parsed;
  }

  e2e::ChildProcess sim_;
  backend_console::BackendServer backend_;
  e2e::ChildProcess agent_;
};

Rig& rig() {
  static Rig instance;
  return instance;
}

struct Share {
  const char* action;
  Seconds total{0};
  Seconds pauses{0};
  Seconds own() const { return total - pauses; }
  double percent() const { return pauses.count() > 0 ? 100.0 * own().count() / pauses.count() : 0.0; }
};

Share quote_share{"quote"};
Share scan_share{"default scan"};

void report(benchmark::State& state, const Share& share) {
  const double n = static_cast<double>(state.iterations());
  state.counters["pause_ms"] = 1000.0 * share.pauses.count() / n;
  state.counters["own_ms"] = 1000.0 * share.own().count() / n;
  state.counters["own_pct_of_pause"] = share.percent();
}

void BM_Quote(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    const auto [reply, took] = r.timed_ask(R"({"action": "get_market_data", "payload": {"symbol": "AAPL"}})");
    state.SetIterationTime(took.count());
    quote_share.total += took;
    quote_share.pauses += 2s;
  }
  report(state, quote_share);
}

void BM_DefaultScan(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    const auto [reply, took] = r.timed_ask(R"({"action": "scan_market", "payload": {}})");
    state.SetIterationTime(took.count());
    // Only rows that are handled pause; a row without details is skipped at once.
    const auto rows = reply.at("data").as_array().size();
    if (rows == 0) state.SkipWithError("the scan gave no rows");
    scan_share.total += took;
    scan_share.pauses += Seconds(1.0 * static_cast<double>(rows));
  }
  report(state, scan_share);
}

BENCHMARK(BM_Quote)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultScan)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bool within = true;
  for (const Share* share : {&quote_share, &scan_share}) {
    if (share->pauses.count() == 0) continue;
    const bool ok = share->percent() < 1.0;
    within = within && ok;
    std::printf("%s: %.1f ms of the agent's own beside %.0f ms of fixed pauses = %.3f %% (limit 1 %%) %s\n",
                share->action, 1000.0 * share->own().count(), 1000.0 * share->pauses.count(), share->percent(),
                ok ? "ok" : "OVER");
  }
  return within ? 0 : 1;
}
