"""Times Python's json module on the values the benchmark used and prints the ratios.

Both sides are timed in CPU time of the process, so that other work on the machine
does not tilt the ratio. Arguments: the benchmark's JSON report, the reply as our writer wrote it, the requests file,
and optionally a file to write the cases to as JSON (for scripts/bench.sh).
Exits with status 1 when Python's text of the reply differs from ours by a single byte.
"""
import hashlib
import json
import statistics
import sys
import time
import timeit

REPEATS = 7
SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def our_medians(report_path):
    with open(report_path, encoding="utf-8") as report:
        runs = json.load(report)["benchmarks"]
    return {run["run_name"]: run["cpu_time"] * SECONDS_PER_UNIT[run["time_unit"]]
            for run in runs if run.get("aggregate_name") == "median"}


def python_median(call, number):
    return statistics.median(timeit.repeat(call, timer=time.process_time, number=number, repeat=REPEATS)) / number


def show(seconds):
    return f"{seconds * 1e3:10.3f} ms" if seconds >= 1e-3 else f"{seconds * 1e6:10.3f} us"


def main():
    report_path, reply_path, requests_path = sys.argv[1:4]
    cases_path = sys.argv[4] if len(sys.argv) > 4 else None
    ours = our_medians(report_path)
    with open(reply_path, "rb") as reply_file:
        our_text = reply_file.read()
    with open(requests_path, encoding="utf-8") as requests_file:
        requests = [line.rstrip("\n").split("\t", 1) for line in requests_file]

    reply = json.loads(our_text)
    python_text = json.dumps(reply).encode("ascii")
    identical = python_text == our_text
    print(f"reply: {len(reply['data'])} bars, {len(our_text)} bytes")
    print(f"sha256 ours   {hashlib.sha256(our_text).hexdigest()}")
    print(f"sha256 python {hashlib.sha256(python_text).hexdigest()}")
    print("bytes identical" if identical else "BYTES DIFFER")
    print()
    print(f"{'case':45} {'ours (median CPU)':>18} {'python (median CPU)':>20} {'python/ours':>12}")
    cases = [("write/historical_reply_100000_bars", python_median(lambda: json.dumps(reply), 1))]
    for name, text in requests:
        cases.append((f"read/{name}", python_median(lambda text=text: json.loads(text), 20000)))
    for name, python_seconds in cases:
        our_seconds = ours[name]
        print(f"{name:45} {show(our_seconds):>18} {show(python_seconds):>20} "
              f"{python_seconds / our_seconds:11.1f}x")
    if cases_path:
        with open(cases_path, "w", encoding="utf-8") as out:
            json.dump({"identical": identical,
                       "cases": [{"name": name, "ours": ours[name], "python": python_seconds}
                                 for name, python_seconds in cases]}, out)
    return 0 if identical else 1


sys.exit(main())
