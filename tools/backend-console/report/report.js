// Draws a backtest report's charts from the data the console wrote into the page.
// One chart with three panes on one time axis (price with the trades, equity beside
// buy and hold, drawdown), so that a trade, its equity and its drawdown line up.
(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('report-data').textContent);
  const LW = window.LightweightCharts;

  // Each colour is also shown in the legend, under the name the reader sees.
  const palette = [
    ['bar-up', 'Bar up', '#26a69a'],
    ['bar-down', 'Bar down', '#ef5350'],
    ['entry', 'Entry (buy / short)', '#2962ff'],
    ['exit-gain', 'Exit with a gain', '#2e7d32'],
    ['exit-loss', 'Exit with a loss', '#c62828'],
    ['equity', 'Equity', '#6a1b9a'],
    ['buy-and-hold', 'Buy and hold', '#ff9800'],
    ['drawdown', 'Drawdown', '#d81b60'],
  ];
  const color = Object.fromEntries(palette.map(([key, , value]) => [key, value]));

  const legend = document.getElementById('legend');
  for (const [key, name, value] of palette) {
    const item = document.createElement('span');
    item.className = 'legend-item';
    item.dataset.series = key;
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = value;
    item.append(swatch, name);
    legend.append(item);
  }

  const chart = LW.createChart(document.getElementById('chart'), {
    autoSize: true,
    layout: {
      background: { type: 'solid', color: '#ffffff' },
      textColor: '#333333',
      panes: { separatorColor: '#cccccc' },
    },
    grid: { vertLines: { color: '#f2f2f2' }, horzLines: { color: '#f2f2f2' } },
    timeScale: { timeVisible: data.intraday, secondsVisible: false },
    crosshair: { mode: 0 }, // normal: the crosshair follows the mouse, not the closes
  });
  const points = (rows) => rows.map(([time, value]) => ({ time, value }));
  const quiet = { priceLineVisible: false, lastValueVisible: true };

  const price = chart.addSeries(LW.CandlestickSeries, {
    upColor: color['bar-up'], downColor: color['bar-down'], borderVisible: false,
    wickUpColor: color['bar-up'], wickDownColor: color['bar-down'], priceLineVisible: false,
  });
  price.setData(data.bars.map(([time, open, high, low, close]) => ({ time, open, high, low, close })));

  // A long enters below its bar with an arrow up and leaves above it; a short the
  // other way round. The exit's colour tells the trade's result. Many trades are left
  // unnumbered, where numbers would cover the bars; hovering still tells each one.
  const numbered = data.trades.length <= 40;
  const label = (word, number) => (numbered ? `${word} ${number}` : '');
  const markers = [];
  data.trades.forEach((trade, index) => {
    const long = trade.side !== 'short';
    const gain = Number(trade.profit) >= 0;
    markers.push({
      time: trade.entry, position: long ? 'belowBar' : 'aboveBar', shape: long ? 'arrowUp' : 'arrowDown',
      color: color.entry, text: label(long ? 'Buy' : 'Short', index + 1),
    });
    markers.push({
      time: trade.exit, position: long ? 'aboveBar' : 'belowBar', shape: long ? 'arrowDown' : 'arrowUp',
      color: gain ? color['exit-gain'] : color['exit-loss'], text: label(long ? 'Sell' : 'Cover', index + 1),
    });
  });
  markers.sort((a, b) => a.time - b.time);
  LW.createSeriesMarkers(price, markers);

  chart.addSeries(LW.LineSeries, { color: color.equity, lineWidth: 2, title: 'Equity', ...quiet }, 1)
    .setData(points(data.equity));
  chart.addSeries(LW.LineSeries, { color: color['buy-and-hold'], lineWidth: 2, title: 'Buy and hold', ...quiet }, 1)
    .setData(points(data.buy_and_hold));
  chart.addSeries(LW.BaselineSeries, {
    baseValue: { type: 'price', price: 0 },
    topLineColor: color.drawdown, bottomLineColor: color.drawdown, lineWidth: 2,
    topFillColor1: 'rgba(0, 0, 0, 0)', topFillColor2: 'rgba(0, 0, 0, 0)',
    bottomFillColor1: 'rgba(216, 27, 96, 0.05)', bottomFillColor2: 'rgba(216, 27, 96, 0.3)',
    title: 'Drawdown', priceFormat: { type: 'custom', formatter: (v) => v.toFixed(2) + '%' }, ...quiet,
  }, 2).setData(points(data.drawdown));

  // Shares of the chart's height: the price on top, the equity, the drawdown.
  const panes = chart.panes();
  [0.55, 0.27, 0.18].forEach((share, index) => panes[index].setStretchFactor(share));
  chart.timeScale().fitContent();

  // Hovering a bar where trades enter or leave shows those trades.
  const atBar = new Map();
  data.trades.forEach((trade, index) => {
    for (const time of new Set([trade.entry, trade.exit])) {
      if (!atBar.has(time)) atBar.set(time, []);
      atBar.get(time).push([trade, index + 1]);
    }
  });
  const amount = (value) => Number(value).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  const reason = (text) => ({ signal: 'exit signal' })[text] || String(text).replaceAll('_', ' ');
  const describe = ([trade, number]) => {
    const block = document.createElement('div');
    block.className = 'trade';
    const lines = [
      `Trade ${number}: ${trade.side}, ${trade.quantity} shares`,
      `Entry ${trade.entry_time} at ${amount(trade.entry_price)}`,
      `Exit ${trade.exit_time} at ${amount(trade.exit_price)} (${reason(trade.exit_reason)})`,
      `Profit ${amount(trade.profit)} (${amount(trade.return_pct)}%)`,
    ];
    for (const text of lines) {
      const line = document.createElement('div');
      line.textContent = text;
      block.append(line);
    }
    return block;
  };
  const tip = document.getElementById('trade-tip');
  const frame = document.getElementById('chart');
  chart.subscribeCrosshairMove((param) => {
    const trades = param.point && param.time !== undefined ? atBar.get(param.time) : undefined;
    if (!trades) {
      tip.hidden = true;
      return;
    }
    tip.replaceChildren(...trades.map(describe));
    tip.hidden = false;
    const left = Math.min(param.point.x + 16, frame.clientWidth - tip.offsetWidth - 8);
    tip.style.left = `${Math.max(0, left)}px`;
    tip.style.top = `${frame.offsetTop + param.point.y + 16}px`;
  });
})();
