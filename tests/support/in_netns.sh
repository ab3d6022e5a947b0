#!/bin/sh
# Runs a test program in a network namespace of its own, with only loopback up.
#
# The agent's ports are fixed (the backend port of its compiled-in URL, TWS on 7497
# and 7496), so two end-to-end tests sharing the host's network would collide. CMake
# sets this script as the e2e test targets' CROSSCOMPILING_EMULATOR, so both the test
# discovery and every discovered test run through it, and `ctest -j` can run them in
# parallel. Where namespaces are not permitted (no root and no user namespaces), the
# program runs directly; CMake then serializes the e2e tests with a RESOURCE_LOCK.
set -eu
if unshare --net true 2>/dev/null; then
  exec unshare --net sh -c 'ip link set lo up && exec "$@"' in_netns "$@"
fi
if unshare --map-root-user --net true 2>/dev/null; then
  exec unshare --map-root-user --net sh -c 'ip link set lo up && exec "$@"' in_netns "$@"
fi
exec "$@"
