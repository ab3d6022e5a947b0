"""The benchmark's strategy computed with pandas, for speed and for the results
to be compared: EMA(20) crossing SMA(50), filtered by RSI(14), 1% stop and 2%
target, signals at the close and fills at the next open.

Usage: pandas_backtest.py BARS.csv  -> one JSON line on standard output.
"""
import json
import math
import sys
import time

import numpy as np
import pandas as pd


def seeded_smoothing(values: pd.Series, first: int, period: int, alpha: float) -> pd.Series:
    """Exponential smoothing from index `first`, seeded with the mean of the first `period` values."""
    seeded = values.copy()
    seed_at = first + period - 1
    seeded.iloc[:seed_at] = np.nan
    seeded.iloc[seed_at] = values.iloc[first:first + period].mean()
    return seeded.ewm(alpha=alpha, adjust=False).mean()


def rsi(close: pd.Series, period: int) -> pd.Series:
    change = close.diff()
    gain = seeded_smoothing(change.clip(lower=0), 1, period, 1 / period)
    loss = seeded_smoothing((-change).clip(lower=0), 1, period, 1 / period)
    return (100 - 100 / (1 + gain / loss)).where(loss != 0, 100.0).where(gain.notna())


def crosses_above(left: pd.Series, right: pd.Series) -> pd.Series:
    return (left.shift(1) <= right.shift(1)) & (left > right)


def run(bars: pd.DataFrame) -> dict:
    close = bars["close"]
    ema = seeded_smoothing(close, 0, 20, 2 / 21)
    sma = close.rolling(50).mean()
    strength = rsi(close, 14)
    entry = (crosses_above(ema, sma) & (strength < 70)).to_numpy()
    exit_ = (crosses_above(sma, ema) | (strength > 80)).to_numpy()

    o, h, l, c = (bars[k].to_numpy() for k in ("open", "high", "low", "close"))
    slip, fee_rate = 0.01 / 100, 0.05 / 100
    cash, quantity, entry_price, entry_bar, pending = 100000.0, 0.0, 0.0, -1, None
    trades = []

    def close_at(i, price, reason):
        nonlocal cash, quantity
        fee = price * quantity * fee_rate
        cash += price * quantity - fee
        trades.append((entry_bar, i, entry_price, price, quantity, reason))
        quantity = 0.0

    n = len(c)
    for i in range(n):
        if pending == "enter" and quantity == 0:
            price = o[i] * (1 + slip)
            size = math.floor(cash / (price * (1 + fee_rate)))
            if size >= 1:
                cash -= price * size + price * size * fee_rate
                quantity, entry_price, entry_bar = size, price, i
        elif pending == "exit" and quantity > 0:
            close_at(i, o[i] * (1 - slip), "signal")
        pending = None
        if quantity > 0:
            stop, target = entry_price * (1 - 1 / 100), entry_price * (1 + 2 / 100)
            first = entry_bar == i
            if not first and o[i] <= stop:
                close_at(i, o[i] * (1 - slip), "stop_loss")
            elif not first and o[i] >= target:
                close_at(i, o[i], "take_profit")
            elif l[i] <= stop:
                close_at(i, stop * (1 - slip), "stop_loss")
            elif h[i] >= target:
                close_at(i, target, "take_profit")
        if quantity > 0 and i + 1 == n:
            close_at(i, c[i] * (1 - slip), "end_of_data")
        if i + 1 < n:
            if quantity == 0 and entry[i]:
                pending = "enter"
            elif quantity > 0 and exit_[i]:
                pending = "exit"
    return {"trades": len(trades), "final_equity": cash, "exits": [t[1] for t in trades]}


def main() -> None:
    bars = pd.read_csv(sys.argv[1])
    best = math.inf
    for _ in range(3):
        started = time.perf_counter()
        result = run(bars)
        best = min(best, time.perf_counter() - started)
    exits = result.pop("exits")
    result["exit_bar_sum"] = int(sum(exits))
    result["seconds"] = best
    print(json.dumps(result))


if __name__ == "__main__":
    main()
