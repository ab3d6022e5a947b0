// Writing a 100,000-bar historical reply and reading typical requests.
// With --write-inputs=DIR it writes the reply (as our writer renders it) and the
// requests to DIR instead, so that run.sh can time Python on the very same values.
#include "agent/runtime/json_text.hpp"
#include "historical_reply.hpp"
#include "typical_requests.hpp"

#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr std::size_t kBars = 100'000;

// Built once, on first use, and shared by the write benchmark and write_inputs, so Python is timed
// on the same values.
const boost::json::value& historical_reply() {
  static const boost::json::value reply = make_historical_reply(kBars);
  return reply;
}

void write_historical_reply(benchmark::State& state) {
  const boost::json::value& reply = historical_reply();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Every iteration renders the whole reply anew; the size from the last iteration feeds the
    // throughput figure.
    std::string text = runtime::write_json(reply);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // Bytes per second come from the iteration count times one reply's length.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void read_request(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    boost::json::value request = runtime::read_json(text);
    // Keeps the parsed value alive so the read is not optimised away.
    benchmark::DoNotOptimize(&request);
  }
}

int write_inputs(const std::string& dir) {
  // Binary mode writes the bytes exactly, with no newline translation.
  std::ofstream(dir + "/historical_reply.json", std::ios::binary) << runtime::write_json(historical_reply());
  std::ofstream requests(dir + "/requests.txt", std::ios::binary);
  // One request per line, as name, tab, text; the texts hold no raw newline.
  for (const auto& [name, text] : typical_requests()) requests << name << '\t' << text << '\n';
  return requests ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kInputsFlag = "--write-inputs=";
  // Only the single argument form with this prefix is recognised; the rest of the argument is the
  // directory.
  if (argc == 2 && std::strncmp(argv[1], kInputsFlag, std::strlen(kInputsFlag)) == 0) {
    return write_inputs(argv[1] + std::strlen(kInputsFlag));
  }
  benchmark::RegisterBenchmark("write/historical_reply_100000_bars", write_historical_reply)
      ->Unit(benchmark::kMillisecond);
  for (const auto& [name, text] : typical_requests()) {
    benchmark::RegisterBenchmark(("read/" + name).c_str(), read_request, text)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  // Unknown flags end the run with status 1 instead of being ignored.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
