#!/usr/bin/env bash
# The tour: builds the agent, makes a local certificate authority, starts the TWS
# simulator and a local backend (backend-console), runs the real agent between them
# and sends it every action once, showing each request and reply. Then it interrupts
# the agent and stops everything it started. The backtest's report page is left in
# the report folder and its path is printed at the end.
#
#   bash scripts/demo.sh                       install, build (preset release), run
#   bash scripts/demo.sh --no-build --build-dir DIR
#                                              run with the binaries already built in DIR
#   bash scripts/demo.sh --report-dir DIR      where the report page goes
#                                              (default: reports in the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/release
report_dir=
setup=1
requests=scripts/demo-requests.txt
while (($#)); do
  case $1 in
    --no-build) setup=0; shift ;;
    --build-dir) build_dir=${2:?--build-dir needs a folder}; shift 2 ;;
    --requests) requests=${2:?--requests needs a file}; shift 2 ;;
    --report-dir) report_dir=${2:?--report-dir needs a folder}; shift 2 ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "demo: unknown option $1" >&2; exit 2 ;;
  esac
done

backend_port=8443 # the agent of preset release dials wss://localhost:8443/ws
tws_port=7497     # paper trading, as connect_ibkr mode=paper asks

say() { printf '\n>>> %s\n' "$*"; }

if ((setup)); then
  say "Installing what the build needs"
  bash scripts/install-deps.sh
  say "Building agent, tws-sim and backend-console (preset release)"
  cmake --preset release >/dev/null
  cmake --build --preset release --target agent tws-sim backend-console
fi

report_dir=${report_dir:-$build_dir/reports}
agent=$build_dir/agent/agent
tws_sim=$build_dir/tws-sim/tws-sim
console=$build_dir/tools/backend-console/backend-console
for binary in "$agent" "$tws_sim" "$console"; do
  [ -x "$binary" ] || { echo "demo: $binary is missing; build first" >&2; exit 1; }
done

listening() { [ -n "$(ss -Hltn "sport = :$1")" ]; }
wait_listening() {
  local port=$1 pid=$2
  for _ in $(seq 100); do
    listening "$port" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
for port in $backend_port $tws_port; do
  if listening "$port"; then
    echo "demo: port $port is already in use (a TWS, IB Gateway or an earlier demo?); stop it first" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/agent-demo.XXXXXX")
started=()
stop_all() {
  local pid
  for pid in "${started[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

say "Making a local certificate authority and a certificate for localhost"
bash scripts/make-test-certs.sh "$work/certs"

say "Starting the TWS simulator on port $tws_port"
"$tws_sim" --port "$tws_port" --seed 42 >"$work/tws-sim.log" 2>&1 &
started+=($!)
wait_listening "$tws_port" "${started[-1]}" || { cat "$work/tws-sim.log" >&2; exit 1; }

say "Starting the backend console on port $backend_port with $requests"
touch "$work/started"
"$console" --port "$backend_port" --cert "$work/certs/localhost.pem" --key "$work/certs/localhost.key" \
  --file "$requests" --timeout 60 --connect-timeout 30 --report "$report_dir" &
console_pid=$!
started+=("$console_pid")
wait_listening "$backend_port" "$console_pid" || exit 1

say "Starting the agent; it trusts the local authority through SSL_CERT_FILE"
SSL_CERT_FILE="$work/certs/ca.pem" "$agent" >"$work/agent.log" 2>&1 &
agent_pid=$!
started+=("$agent_pid")

console_status=0
wait "$console_pid" || console_status=$?

say "Interrupting the agent (Ctrl+C)"
kill -INT "$agent_pid" 2>/dev/null || true
for _ in $(seq 100); do
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
agent_status=0
if kill -0 "$agent_pid" 2>/dev/null; then
  echo "demo: the agent did not stop within 10 s of the interrupt" >&2
  agent_status=1
else
  wait "$agent_pid" || agent_status=$?
fi

say "What the agent printed"
cat "$work/agent.log"

if ((console_status != 0)); then
  echo "demo: the backend console failed (status $console_status)" >&2
  exit 1
fi
if ((agent_status != 0)); then
  echo "demo: the agent exited with status $agent_status" >&2
  exit 1
fi
say "Demo finished: every request was answered and the agent stopped cleanly"

reports=$(find "$report_dir" -maxdepth 1 -name 'backtest-*.html' -newer "$work/started" | sort)
if [ -z "$reports" ]; then
  echo "demo: the backend console wrote no backtest report into $report_dir" >&2
  exit 1
fi
while read -r report; do
  say "The backtest report, to open in a browser (it needs no network): $(realpath "$report")"
done <<<"$reports"
