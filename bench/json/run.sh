#!/usr/bin/env bash
# Runs the JSON benchmark and Python's json module on the same values, in one run,
# and prints medians, ratios and whether the reply bytes are identical.
# Usage: bench/json/run.sh [path to json_bench]   (default: the release preset's build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${1:-$here/../../build/release/bench/json/json_bench}"
if [[ ! -x "$bench" ]]; then
  echo "json_bench not found at $bench; build the release preset first" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bench" --write-inputs="$work"
"$bench" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null
python3 "$here/compare_with_python.py" "$work/ours.json" "$work/historical_reply.json" "$work/requests.txt"
