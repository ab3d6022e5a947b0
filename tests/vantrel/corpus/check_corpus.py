#!/usr/bin/env python3
"""Checks the strategy corpus files: form, unique ids and prompts, and that every
expected configuration uses only the configuration's fields and values.

Usage: check_corpus.py [file.jsonl ...]   (default: every .jsonl next to this script)
"""
import json
import pathlib
import re
import sys

STYLES = {"terse", "ordinary", "verbose", "chat"}
TIMEFRAMES = {"1 secs", "5 secs", "10 secs", "15 secs", "30 secs",
              "1 min", "2 mins", "3 mins", "5 mins", "10 mins", "15 mins", "20 mins", "30 mins",
              "1 hour", "2 hours", "3 hours", "4 hours", "8 hours",
              "1 day", "1 week", "1 month"}
OPS = {"crosses_above", "crosses_below", "above", "below"}
# Members each operand kind carries besides "indicator" (and an optional "shift").
OPERANDS = {
    "close": set(), "open": set(), "high": set(), "low": set(),
    "sma": {"period"}, "ema": {"period"}, "rsi": {"period"}, "atr": {"period"},
    "highest_high": {"period"}, "lowest_low": {"period"},
    "macd": {"fast", "slow", "signal", "output"},
    "bollinger": {"period", "width", "output"},
    "value": {"value"},
}
OUTPUTS = {"macd": {"line", "signal", "histogram"}, "bollinger": {"upper", "middle", "lower"}}
POSITIVE_NUMBERS = {"stop_loss_pct", "take_profit_pct", "trailing_stop_pct", "position_size_pct",
                    "position_size_shares", "initial_capital", "stop_loss_atr", "take_profit_atr"}
COSTS = {"commission_pct", "commission_per_trade", "slippage_pct"}
COUNTS = {"atr_period", "exit_after_bars"}
FIELDS = {"symbol", "timeframe", "direction", "entry", "exit"} | POSITIVE_NUMBERS | COSTS | COUNTS
WAYS_OUT = {"exit", "stop_loss_pct", "take_profit_pct", "trailing_stop_pct",
            "stop_loss_atr", "take_profit_atr", "exit_after_bars"}


def is_number(x):
    return isinstance(x, (int, float)) and not isinstance(x, bool)


def is_count(x):
    return isinstance(x, int) and not isinstance(x, bool) and x > 0


def operand_faults(o):
    if not isinstance(o, dict) or o.get("indicator") not in OPERANDS:
        return [f"unknown operand {o!r}"]
    kind = o["indicator"]
    faults = []
    members = set(o) - {"indicator", "shift"}
    if members != OPERANDS[kind]:
        faults.append(f"{kind} has members {sorted(members)}, wants {sorted(OPERANDS[kind])}")
    if "shift" in o and not is_count(o["shift"]):
        faults.append(f"{kind} shift {o['shift']!r} is not a positive whole number")
    for m in ("period", "fast", "slow", "signal"):
        if m in o and not is_count(o[m]):
            faults.append(f"{kind} {m} {o[m]!r} is not a positive whole number")
    if kind == "macd" and is_count(o.get("fast")) and is_count(o.get("slow")) and o["fast"] >= o["slow"]:
        faults.append("macd fast length is not shorter than its slow length")
    if "width" in o and not (is_number(o["width"]) and o["width"] > 0):
        faults.append(f"bollinger width {o['width']!r}")
    if "output" in o and o["output"] not in OUTPUTS[kind]:
        faults.append(f"{kind} output {o['output']!r}")
    if "value" in o and not is_number(o["value"]):
        faults.append(f"value {o['value']!r} is not a number")
    return faults


def rule_faults(name, rule):
    if not isinstance(rule, list) or not rule:
        return [f"{name} is not a non-empty list of alternatives"]
    faults = []
    for alt in rule:
        if not isinstance(alt, list) or not alt:
            faults.append(f"{name} has an empty or malformed alternative")
            continue
        for c in alt:
            if not isinstance(c, dict) or set(c) != {"left", "op", "right"}:
                faults.append(f"{name} condition {c!r} is not left/op/right")
                continue
            if c["op"] not in OPS:
                faults.append(f"{name} op {c['op']!r}")
            faults += [f"{name}: {f}" for f in operand_faults(c["left"]) + operand_faults(c["right"])]
            if c["left"] == c["right"]:
                faults.append(f"{name} compares an operand with itself")
            if c["left"].get("indicator") == "value":
                faults.append(f"{name} has a constant on the left")
    return faults


def config_faults(e):
    faults = [f"unknown field {k!r}" for k in e if k not in FIELDS]
    sym = e.get("symbol")
    if not isinstance(sym, str) or not re.fullmatch(r"[A-Z]{1,5}(\.[A-Z])?", sym):
        faults.append(f"symbol {sym!r} is not an upper-case ticker")
    if "timeframe" in e and e["timeframe"] not in TIMEFRAMES:
        faults.append(f"timeframe {e['timeframe']!r} is not a broker bar size")
    if e.get("timeframe") == "1 day":
        faults.append("timeframe 1 day is the default; leave it out")
    if "direction" in e and e["direction"] != "short":
        faults.append(f"direction {e['direction']!r}: only short is written (long is the default)")
    if "entry" not in e:
        faults.append("no entry")
    else:
        faults += rule_faults("entry", e["entry"])
    if "exit" in e:
        faults += rule_faults("exit", e["exit"])
    for k in POSITIVE_NUMBERS & set(e):
        if not (is_number(e[k]) and e[k] > 0):
            faults.append(f"{k} {e[k]!r} is not a positive number")
    for k in COSTS & set(e):
        if not (is_number(e[k]) and e[k] > 0):
            faults.append(f"{k} {e[k]!r} is not a positive number (zero is the default)")
    for k in COUNTS & set(e):
        if not is_count(e[k]):
            faults.append(f"{k} {e[k]!r} is not a positive whole number")
    if e.get("position_size_pct") == 100 or e.get("initial_capital") == 100000 or e.get("atr_period") == 14:
        faults.append("a default value is written out")
    if "position_size_pct" in e and "position_size_shares" in e:
        faults.append("both a share count and a percentage of equity")
    if "atr_period" in e and not {"stop_loss_atr", "take_profit_atr"} & set(e):
        faults.append("atr_period without an ATR stop or target")
    if not WAYS_OUT & set(e):
        faults.append("no way out of a trade")
    return faults


def check(paths):
    faults, ids, prompts, count = [], {}, {}, 0
    for path in paths:
        for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{path.name}:{n}"
            count += 1
            try:
                rec = json.loads(line)
            except json.JSONDecodeError as err:
                faults.append(f"{where}: {err}")
                continue
            rid = rec.get("id")
            if rid in ids:
                faults.append(f"{where}: id {rid!r} also at {ids[rid]}")
            ids[rid] = where
            prompt = rec.get("prompt")
            if not isinstance(prompt, str) or not prompt.strip():
                faults.append(f"{where}: empty prompt")
            elif prompt in prompts:
                faults.append(f"{where}: prompt also at {prompts[prompt]}")
            else:
                prompts[prompt] = where
            style = rec.get("style")
            if style not in STYLES:
                faults.append(f"{where}: style {style!r}")
            if not (isinstance(rid, str) and rid.startswith(f"{style}-")):
                faults.append(f"{where}: id {rid!r} does not name its style")
            expect = rec.get("expect")
            if expect == "refuse":
                keys = {"id", "style", "prompt", "expect", "why"}
                if not isinstance(rec.get("why"), str) or not rec["why"]:
                    faults.append(f"{where}: a refusal without a why")
            elif isinstance(expect, dict):
                keys = {"id", "style", "prompt", "expect"}
                faults += [f"{where}: {f}" for f in config_faults(expect)]
            else:
                faults.append(f"{where}: expect is neither a configuration nor \"refuse\"")
                continue
            if set(rec) != keys:
                faults.append(f"{where}: members {sorted(rec)}")
    return count, faults


def main():
    here = pathlib.Path(__file__).resolve().parent
    paths = [pathlib.Path(p) for p in sys.argv[1:]] or sorted(here.glob("*.jsonl"))
    count, faults = check(paths)
    for f in faults:
        print(f, file=sys.stderr)
    print(f"{count} prompts in {len(paths)} files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
