#!/usr/bin/env bash
# Installs the build into a temporary prefix as a user would (components agent and
# tools), checks that every shared library an installed binary loads comes from a
# Debian package that its .deb declares, then starts the installed agent once and
# stops it with Ctrl+C.
#   installed_agent_test.sh BUILD_DIR "AGENT DEPENDS" "TOOLS DEPENDS" CHECK_LIBRARIES(0|1)
set -euo pipefail
build_dir=$1
agent_depends=$2
tools_depends=$3
verify_libraries=$4
prefix=$(mktemp -d)
agent_pid=
cleanup() {
  [ -z "$agent_pid" ] || kill -TERM "$agent_pid" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

for component in agent tools; do
  cmake --install "$build_dir" --prefix "$prefix" --component "$component" >/dev/null
done
for binary in agent tws-sim backend-console; do
  [ -x "$prefix/bin/$binary" ] || { echo "not installed: bin/$binary"; exit 1; }
done

owner() {
  local path=$1 candidate
  for candidate in "$path" "$(readlink -f "$path")" "${path/#\/usr\/lib/\/lib}" "${path/#\/lib/\/usr\/lib}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 && return 0
  done
  return 1
}
# check_libraries BINARY "DECLARED DEPENDS"
check_libraries() {
  local binary=$1 library package
  local declared=" $(echo "$2" | sed -E 's/\([^)]*\)//g; s/,/ /g') "
  while read -r library; do
    package=$(owner "$library") || { echo "no Debian package owns $library"; return 1; }
    case "$declared" in
      *" $package "*) ;;
      *) echo "bin/$binary loads $library from $package, which its package does not declare"; return 1 ;;
    esac
  done < <(ldd "$prefix/bin/$binary" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
}
if [ "$verify_libraries" = 1 ]; then
  check_libraries agent "$agent_depends"
  check_libraries tws-sim "$tools_depends"
  check_libraries backend-console "$tools_depends"
fi

log=$prefix/agent.log
"$prefix/bin/agent" >"$log" 2>&1 &
agent_pid=$!
for _ in $(seq 100); do
  grep -q "Press Ctrl+C to stop" "$log" && break
  sleep 0.1
done
grep -q "🔌 IBKR Bridge Agent Starting..." "$log" || { cat "$log"; echo "no banner"; exit 1; }
kill -INT "$agent_pid"
status=0
for _ in $(seq 100); do
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$agent_pid" || status=$?
agent_pid=
cat "$log"
[ "$status" = 0 ] || { echo "the installed agent exited with status $status"; exit 1; }
grep -q "👋 Shutting down agent..." "$log" || { echo "no shutdown line"; exit 1; }
echo "the installed agent started and stopped cleanly"
