"""Checks the output of scripts/demo.sh: every step of the tour is there, in order,
with the reply that step must get. Usage: check_tour.py DEMO_OUTPUT"""
import re
import sys

# (action, a pattern the step's reply must match), in the order of the tour.
TOUR = [
    ("connect_ibkr", r'"status": "Connected to IBKR"'),
    ("get_account_summary", r'"type": "account",\n  "data": \[\n    \{\n      "tag": '),
    ("get_pnl", r'"type": "pnl"'),
    ("get_positions", r'"type": "positions"'),
    ("get_market_data", r'"type": "quote",\n  "data": \{\n    "symbol": "AAPL",\n    "last": \d'),
    ("get_historical_data", r'"type": "historical",\n  "symbol": "AAPL",\n  "data": \[\n    \{\n      "date": '),
    ("get_fundamentals", r'"type": "fundamentals",\n  "symbol": "AAPL",\n  "data": "<'),
    ("scan_market", r'"type": "scanner",\n  "data": \[\n    \{\n      "symbol": '),
    ("place_order", r'"type": "order",\n  "data": \{\n    "order_id": \d+,\n    "status": "(Submitted|PreSubmitted)"'),
    ("place_order", r'"order_type": "bracket",\n    "take_profit": 10,\n    "stop_loss": 5,\n    "message": "Bracket order placed\. Parent: \d+"'),
    ("place_order", r'"order_ids": \[\n      \d+,\n      \d+\n    \],\n    "status": "submitted",\n    "order_type": "oca",\n    "message": "OCA order placed with 2 orders"'),
    ("get_open_orders", r'"type": "open_orders",\n  "data": \[\n    \{\n      "order_id": \d+'),
    ("cancel_order", r'"status": "success",\n  "message": "Order \d+ cancelled"'),
    ("cancel_all_orders", r'"status": "success",\n  "message": "Cancelled [1-9]\d* orders"'),
    ("backtest_strategy", r'"type": "backtest",\n  "data": \{'),
    ("disconnect", r'"status": "Disconnected from TWS"'),
]

STEP = re.compile(r"^=== (\d+)\. (\S+) =+$", re.MULTILINE)


def steps(output):
    """(action, reply text) per step block."""
    marks = list(STEP.finditer(output))
    for i, mark in enumerate(marks):
        end = marks[i + 1].start() if i + 1 < len(marks) else len(output)
        # The last block ends where the demo's own lines begin (the agent's log follows).
        block = output[mark.end():end].split("\n>>> ", 1)[0]
        reply = block.split("\nreply (after ", 1)
        yield mark.group(2), reply[1] if len(reply) == 2 else None


def main():
    output = open(sys.argv[1], encoding="utf-8").read()
    found = list(steps(output))
    problems = []
    if len(found) != len(TOUR):
        problems.append(f"{len(found)} steps shown, the tour has {len(TOUR)}")
    for number, ((action, pattern), (shown, reply)) in enumerate(zip(TOUR, found), start=1):
        if shown != action:
            problems.append(f"step {number}: {shown} shown where {action} belongs")
        elif reply is None:
            problems.append(f"step {number} ({action}): no reply shown")
        elif not re.search(pattern, reply):
            problems.append(f"step {number} ({action}): reply does not match {pattern!r}:\n{reply[:600]}")
    for line in (f"All {len(TOUR)} requests answered.", "👋 Shutting down agent...",
                 "Demo finished: every request was answered and the agent stopped cleanly"):
        if line not in output:
            problems.append(f"missing line: {line}")
    report = re.search(r"^>>> The backtest report, to open in a browser \(it needs no network\): (/\S+\.html)$",
                       output, re.MULTILINE)
    if not report:
        problems.append("the demo names no backtest report at its end")
    elif '<div id="chart"' not in open(report.group(1), encoding="utf-8").read():
        problems.append(f"{report.group(1)} is not a backtest report page")
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
