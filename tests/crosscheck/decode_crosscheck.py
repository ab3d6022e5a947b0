#!/usr/bin/env python3
"""Runs the decode cross-check: a tws-sim with a market that stands still, the
independent npm client decoding its answers, and the simulator's own values for
the same seed; then compares the two.

usage: decode_crosscheck.py TWS_SIM EXPECTED_PROGRAM NODE
"""
import os
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = "42"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    sim_binary, expected_program, node = sys.argv[1:4]
    plan = os.path.join(HERE, "decode_plan.json")
    port = str(free_port())
    # A tick interval of an hour: no price moves while the two sides look.
    sim = subprocess.Popen([sim_binary, "--port", port, "--seed", SEED, "--tick-ms", "3600000"],
                           stdout=subprocess.PIPE, text=True)
    try:
        first = sim.stdout.readline()
        if "listening" not in first:
            print(f"tws-sim did not start: {first!r}")
            return 1
        peer = subprocess.run([node, os.path.join(HERE, "decode_with_stoqey.js"), port, "3"],
                              capture_output=True, text=True, timeout=60)
        if peer.returncode != 0:
            print(peer.stderr)
            return 1
    finally:
        sim.terminate()
        sim.wait(timeout=10)
    expected = subprocess.run([expected_program, plan, SEED], capture_output=True, text=True, check=True)
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for name, text in (("expected.json", expected.stdout), ("stoqey.json", peer.stdout)):
            paths.append(os.path.join(work, name))
            with open(paths[-1], "w") as f:
                f.write(text)
        return subprocess.run([sys.executable, os.path.join(HERE, "decode_compare.py"), *paths]).returncode


if __name__ == "__main__":
    sys.exit(main())
