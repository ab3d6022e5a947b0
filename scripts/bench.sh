#!/usr/bin/env bash
# Builds the release benchmarks, runs each once, and prints one table: every figure
# beside its peer measured in the same run, the ratio, and the target where one is
# set. Exits non-zero when a figure is missing or a target is missed.
# Usage: scripts/bench.sh [BUILD_DIR]   (default: build/release, the release preset)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake --preset release -S "$root" -B "$build" >/dev/null
fi
# A benchmark whose tools are missing (pandas, a loopback backend URL) is not a
# target of the build; the table then says that its figures are missing.
for target in json_bench twsclient_bench market_bench agent_idle_memory backtest_bench agent_soak; do
  cmake --build "$build" --target "$target" >/dev/null || echo "… $target was not built" >&2
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The agent's backend and TWS ports are fixed: the benchmarks that start it get a
# network namespace of their own where the machine allows one.
netns="$root/tests/support/in_netns.sh"
step() { echo "… $*" >&2; }

step "JSON reader and writer against Python's json module"
"$build/bench/json/json_bench" --write-inputs="$work" >/dev/null
"$build/bench/json/json_bench" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/json_report.json" --benchmark_out_format=json >/dev/null
python3 "$root/bench/json/compare_with_python.py" "$work/json_report.json" "$work/historical_reply.json" \
  "$work/requests.txt" "$work/json_cases.json" >/dev/null || true

step "contract lookup against tws-sim and a bare loopback round trip"
"$build/bench/twsclient/twsclient_bench" --benchmark_filter='LoopbackRoundTrip|QualifyContract' \
  --benchmark_format=json >"$work/twsclient.json" || true

step "quote and scan through the agent against their fixed pauses"
"$netns" "$build/bench/market/market_bench" --benchmark_format=json >"$work/market.json" || true

step "idle memory of the agent and of openssl s_client"
"$netns" "$build/bench/memory/agent_idle_memory" >"$work/memory.txt" || true

step "backtest engine against pandas"
"$build/bench/backtest/backtest_bench" >"$work/backtest.txt" || true

step "soak: 100,000 requests through the agent against an echo peer on the same link (about 2 minutes)"
"$netns" "$build/bench/soak/agent_soak" >"$work/soak.txt" || true

echo
python3 "$root/bench/bench_table.py" "$work"
