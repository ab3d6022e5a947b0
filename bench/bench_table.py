"""Reads what the benchmarks of one run wrote and prints one table: each figure, its
peer measured in the same run, the ratio, and the target where one is set.

Argument: the folder scripts/bench.sh filled. Exits with status 1 when a figure is
missing or a target is missed, so that a script can stop on it.
"""
import json
import re
import sys
from pathlib import Path

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(value):
    if value >= 1.0:
        return f"{value:.3f} s"
    if value >= 1e-3:
        return f"{value * 1e3:.3f} ms"
    return f"{value * 1e6:.3f} us"


def benchmark_runs(path):
    runs = json.loads(Path(path).read_text(encoding="utf-8"))["benchmarks"]
    # Google Benchmark appends "/real_time" and the like to the name; the table keys by the function.
    return {run["run_name"].split("/")[0]: run for run in runs if run.get("run_type") == "iteration"}


def run_seconds(run):
    return run["real_time"] * UNIT_SECONDS[run["time_unit"]]


def json_rows(folder):
    report = json.loads((folder / "json_cases.json").read_text(encoding="utf-8"))
    rows = []
    for case in report["cases"]:
        rows.append((f"JSON {case['name']}", seconds(case["ours"]), f"python {seconds(case['python'])}",
                     case["python"] / case["ours"], "x faster", None))
    if not report["identical"]:
        rows.append(("JSON reply bytes", "differ", "python", None, "", "identical"))
    return rows


def lookup_rows(folder):
    runs = benchmark_runs(folder / "twsclient.json")
    lookup, loopback = runs["BM_QualifyContractAgainstSim"], runs["BM_LoopbackRoundTrip"]
    if lookup.get("error_occurred"):
        raise ValueError("contract lookup: " + lookup.get("error_message", "failed"))
    return [("contract lookup against tws-sim", seconds(run_seconds(lookup)),
             f"TCP loopback round trip {seconds(run_seconds(loopback))}",
             run_seconds(lookup) / run_seconds(loopback), "x the round trip", None)]


def pause_rows(folder):
    runs = benchmark_runs(folder / "market.json")
    rows = []
    for name, what in (("BM_Quote", "quote"), ("BM_DefaultScan", "default scan")):
        run = runs[name]
        if run.get("error_occurred"):
            raise ValueError(what + ": " + run.get("error_message", "failed"))
        rows.append((f"{what}: agent's own time", f"{run['own_ms']:.1f} ms", f"its fixed pauses {run['pause_ms']:.0f} ms",
                     run["own_ms"] / run["pause_ms"], "of the pauses", None))
    return rows


def memory_rows(folder):
    text = (folder / "memory.txt").read_text(encoding="utf-8")
    figures = dict(re.findall(r"^(agent|peer)[^:]*: VmRSS (\d+) kB", text, re.M))
    agent, peer = int(figures["agent"]), int(figures["peer"])
    return [("idle memory (VmRSS)", f"{agent} kB", f"openssl s_client {peer} kB", agent / peer, "x the peer",
             ("under 10240 kB", agent < 10240))]


def backtest_rows(folder):
    text = (folder / "backtest.txt").read_text(encoding="utf-8")
    ours = float(re.search(r"^vantrel run \(with result\)\s+([0-9.]+) s", text, re.M).group(1))
    pandas = float(re.search(r"^pandas\s+([0-9.]+) s", text, re.M).group(1))
    same = re.search(r"^results equal\s+yes", text, re.M) is not None
    rows = [("backtest, a year of minute bars", seconds(ours), f"pandas {seconds(pandas)}", pandas / ours, "x faster",
             (">= 5x", pandas / ours >= 5))]
    if not same:
        rows.append(("backtest results", "differ", "pandas", None, "", ("equal", False)))
    return rows


def soak_rows(folder):
    text = (folder / "soak.txt").read_text(encoding="utf-8")
    requests = int(re.search(r"^requests: (\d+)", text, re.M).group(1))
    agent = float(re.search(r"^agent: ([0-9.]+) s", text, re.M).group(1))
    echo = float(re.search(r"^echo peer: ([0-9.]+) s", text, re.M).group(1))
    start, end, growth = (int(x) for x in re.search(
        r"^agent VmRSS: linked \d+ kB, start (\d+) kB, end (\d+) kB, growth (-?\d+) kB", text, re.M).groups())
    return [(f"soak, {requests:,} requests", f"{requests / agent:.0f} requests/s",
             f"echo peer {requests / echo:.0f} round trips/s", agent / echo, "x the echo's time", None),
            ("soak memory (VmRSS)", f"{start} -> {end} kB, {growth:+d} kB", "", None, "",
             ("growth under 1024 kB", growth < 1024))]


def main():
    folder = Path(sys.argv[1])
    rows, problems = [], []
    for part in (json_rows, lookup_rows, pause_rows, memory_rows, backtest_rows, soak_rows):
        try:
            rows += part(folder)
        except (OSError, KeyError, ValueError, AttributeError) as error:
            problems.append(f"{part.__name__[:-5]}: no figures ({error})")

    header = ("measurement", "ours", "peer, same run", "ratio", "target")
    lines = []
    for name, ours, peer, ratio, ratio_unit, target in rows:
        ratio_text = "" if ratio is None else f"{ratio:.2f} {ratio_unit}" if ratio < 10 else f"{ratio:.0f} {ratio_unit}"
        if target is None:
            target_text = "-"
        else:
            target_text = f"{target[0]}: {'met' if target[1] else 'MISSED'}"
            if not target[1]:
                problems.append(f"{name}: target {target[0]} missed")
        lines.append((name, ours, peer, ratio_text, target_text))
    widths = [max(len(row[i]) for row in [header] + lines) for i in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + lines:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


sys.exit(main())
