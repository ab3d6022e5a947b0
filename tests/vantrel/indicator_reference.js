// Reference indicator values from the technicalindicators package, on seeded
// price series, for the C++ indicators to be compared against. Prints JSON.
'use strict';
const path = require('path');
const ti = require(path.join(__dirname, '..', 'npm', 'node_modules', 'technicalindicators'));

// mulberry32: a small seeded generator, so every run sees the same series.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function series(seed, length) {
  const random = generator(seed);
  const open = [], high = [], low = [], close = [];
  let price = 50 + 100 * random();
  for (let i = 0; i < length; i++) {
    const o = price;
    const c = Math.max(1, o * (1 + (random() - 0.5) * 0.04));
    open.push(o);
    close.push(c);
    high.push(Math.max(o, c) * (1 + random() * 0.01));
    low.push(Math.min(o, c) * (1 - random() * 0.01));
    price = c * (1 + (random() - 0.5) * 0.005);  // a small gap to the next open
  }
  return { open, high, low, close };
}

const out = [];
for (const [seed, length] of [[1, 300], [7, 500], [2024, 1200]]) {
  const s = series(seed, length);
  const macd = ti.MACD.calculate({ values: s.close, fastPeriod: 12, slowPeriod: 26, signalPeriod: 9,
                                   SimpleMAOscillator: false, SimpleMASignal: false });
  const bands = ti.BollingerBands.calculate({ values: s.close, period: 20, stdDev: 2 });
  out.push({
    seed, ...s,
    sma_10: ti.SMA.calculate({ values: s.close, period: 10 }),
    ema_12: ti.EMA.calculate({ values: s.close, period: 12 }),
    rsi_14: ti.RSI.calculate({ values: s.close, period: 14 }),
    atr_14: ti.ATR.calculate({ high: s.high, low: s.low, close: s.close, period: 14 }),
    macd_line: macd.map((m) => m.MACD),
    macd_signal: macd.filter((m) => m.signal !== undefined).map((m) => m.signal),
    bb_upper: bands.map((b) => b.upper),
    bb_middle: bands.map((b) => b.middle),
    bb_lower: bands.map((b) => b.lower),
  });
}
process.stdout.write(JSON.stringify(out));
