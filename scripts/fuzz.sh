#!/usr/bin/env bash
# Builds the libFuzzer targets (the `sanitize` preset: Clang with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each in turn for the given number of
# seconds, from its seeds in fuzz/corpus/<target>/.
#
#   bash scripts/fuzz.sh [seconds] [target...]     (default: 30 seconds, every target)
#
# Fails on the first crash, leak, hang or sanitizer report; the input that caused
# it is left in build/sanitize/fuzz-findings/. Inputs that reach new code go to
# build/sanitize/fuzz-corpus/<target>/ and are read again on the next run; the seeds
# in the repository stay as they are (copy a finding there, with its fix).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(json_round_trip_fuzz tws_messages_fuzz sim_requests_fuzz strategy_reader_fuzz)
fi

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --target "${targets[@]}"

build=build/sanitize
findings="$build/fuzz-findings"
mkdir -p "$findings"
# Both sanitizers stop at their first report, so libFuzzer keeps the input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

for target in "${targets[@]}"; do
  # The longest input and the slowest one that still count as sound. A strategy
  # in words is read with regular expressions: a few milliseconds a prompt when
  # optimized, a hundred times that here, and longer prompts than a backend sends
  # only slow the search down.
  case "$target" in
    strategy_reader_fuzz) limits=(-max_len=1024 -timeout=20) ;;
    tws_messages_fuzz) limits=(-max_len=8192 -timeout=10) ;;
    *) limits=(-max_len=4096 -timeout=10) ;;
  esac
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "=== $target: ${seconds} s ==="
  set +e
  # The progress lines of each new input are left out of the log.
  "$build/fuzz/$target" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$corpus" "fuzz/corpus/$target" 2>&1 |
    grep -E --line-buffered -v '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "=== $target failed; the input is in $findings/ ===" >&2
    exit "$status"
  fi
done
