#!/usr/bin/env bash
# Installs dependencies, builds the sanitizer configuration (Clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and the release configuration
# (GCC, what users run), and runs the whole test suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
status=0
# Each step says when it ended, in seconds since the script started.
done_at() { echo "=== $1: done at $SECONDS s ==="; }

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# Most tests wait on sockets and timers, not on the processor.
run_tests() {
  echo "=== $1 tests ==="
  ctest --preset "$1" -j "$((jobs * 8))" || status=1
  done_at "$1 tests"
}

echo "=== sanitize build ==="
build sanitize
done_at "sanitize build"

# The sanitizer tests leave the processors mostly idle, so the release build runs
# meanwhile, at the lowest priority: the tests' timers see no difference.
mkdir -p build
release_log=build/release-build.log
(renice -n 19 -p "$BASHPID" >/dev/null && build release && done_at "release build") >"$release_log" 2>&1 &
release_build=$!
run_tests sanitize

echo "=== release build ==="
if ! wait "$release_build"; then
  cat "$release_log"
  echo "=== release build failed ===" >&2
  exit 1
fi
tail -n 2 "$release_log"
run_tests release
exit $status
