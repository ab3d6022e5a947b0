#!/bin/sh
# Prints the agent's resident memory once it is connected to a local backend and idle.
# Usage: bench/memory/idle_memory.sh [BUILD_DIR]   (default: build/release)
# Measure a release build: sanitizer builds carry their own large shadow memory.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
cmake --build "$build" --target agent_idle_memory >/dev/null
exec "$here/../../tests/support/in_netns.sh" "$build/bench/memory/agent_idle_memory"
