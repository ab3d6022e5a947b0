// The backtest report in a real browser. Two backtests run through the real agent
// against tws-sim, with backend-console --file --report; then Debian's headless
// Chromium opens each page with every network request refused, takes a screenshot,
// and the test checks that the charts drew every series in its colour, that hovering
// a trade's bars tells that trade, and that the page logged no error.
//
// Environment: AGENT, TWS_SIM, CONSOLE (the binaries), SOURCE_DIR, OUTPUT_DIR (where
// the screenshots are kept), CHROMIUM (default /usr/bin/chromium). Run it inside a
// network namespace of its own (tests/support/in_netns.sh): it uses the agent's fixed ports.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

const DAILY = 'Buy AAPL when the 20-day SMA crosses above the 50-day SMA, sell when the 20-day SMA crosses below '
  + 'the 50-day SMA. Daily bars, 5% stop loss.';
const INTRADAY = 'Short $SPY on the 30-minute chart when MACD crosses below its signal line; cover when MACD crosses '
  + 'above the signal line. Use a 2% trailing stop and 25% of equity per trade. Commission 0.1%, slippage 5 bps.';

const work = mkdtempSync(join(tmpdir(), 'report-browser-'));
const reportDir = join(work, 'reports');
const children = [];

function start(binary, args, extraEnv = {}) {
  const child = spawn(binary, args, { env: { ...process.env, ...extraEnv }, stdio: ['ignore', 'pipe', 'pipe'] });
  child.output = '';
  child.stdout.on('data', (chunk) => { child.output += chunk; });
  child.stderr.on('data', (chunk) => { child.output += chunk; });
  children.push(child);
  return child;
}

async function waitFor(condition, what, seconds = 20) {
  for (const deadline = Date.now() + seconds * 1000; Date.now() < deadline;) {
    if (condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The steps the console showed: action and the reply as JSON, in order.
function steps(output) {
  const marks = [...output.matchAll(/^=== (\d+)\. (\S+) =+$/gm)];
  return marks.map((mark, i) => {
    const block = output.slice(mark.index, i + 1 < marks.length ? marks[i + 1].index : output.length);
    const reply = block.split('\nreply (after ')[1];
    const json = reply.slice(reply.indexOf('\n') + 1).split(/\nreport: |\n\nAll /)[0];
    return { action: mark[2], reply: JSON.parse(json) };
  });
}

let session; // { output, steps, reports: [path, ...] }

before(async () => {
  execFileSync('bash', [join(env('SOURCE_DIR'), 'scripts/make-test-certs.sh'), join(work, 'certs')], { stdio: 'ignore' });
  const requests = join(work, 'requests.txt');
  writeFileSync(requests, [
    'connect_ibkr mode=paper',
    `backtest_strategy prompt="${DAILY}"`,
    `backtest_strategy prompt="${INTRADAY}"`,
    'disconnect',
  ].join('\n') + '\n');

  // A Saturday: no bar is forming, so the backtest's bars and the report's are the same.
  const sim = start(env('TWS_SIM'), ['--port', '7497', '--seed', '42', '--start', '20261212-12:00:00']);
  await waitFor(() => sim.output.length > 0, 'tws-sim to listen');
  const backend = start(env('CONSOLE'), ['--port', '8443', '--cert', join(work, 'certs/localhost.pem'),
    '--key', join(work, 'certs/localhost.key'), '--file', requests, '--timeout', '60', '--report', reportDir]);
  await waitFor(() => backend.output.includes('Waiting for the agent'), 'the console to listen');
  const agent = start(env('AGENT'), [], { SSL_CERT_FILE: join(work, 'certs/ca.pem') });
  const [status] = await once(backend, 'exit');
  agent.kill('SIGINT');
  assert.equal(status, 0, backend.output);
  session = {
    output: backend.output,
    steps: steps(backend.output),
    reports: [...backend.output.matchAll(/^report: wrote (.+)$/gm)].map((match) => match[1]),
  };
});

after(() => {
  for (const child of children) if (child.exitCode === null) child.kill('SIGKILL');
  rmSync(work, { recursive: true, force: true });
});

describe('backend-console --report', () => {
  it('keeps each request paired with its own reply and writes one page per backtest', () => {
    assert.deepEqual(session.steps.map((step) => step.action),
      ['connect_ibkr', 'backtest_strategy', 'backtest_strategy', 'disconnect']);
    assert.equal(session.steps[1].reply.data.strategy.symbol, 'AAPL');
    assert.equal(session.steps[2].reply.data.strategy.symbol, 'SPY');
    assert.deepEqual(session.steps[3].reply, { status: 'Disconnected from TWS' });
    assert.match(session.output, /^All 4 requests answered\.$/m);
    assert.equal(session.reports.length, 2, session.output);
    assert.match(session.reports[0], /backtest-AAPL-\d{8}-\d{6}(-\d+)?\.html$/);
    assert.match(session.reports[1], /backtest-SPY-\d{8}-\d{6}(-\d+)?\.html$/);
  });

  it('draws what the engine computed: buy and hold and the deepest drawdown agree with its metrics', () => {
    const { data } = session.steps[1].reply;
    const page = readFileSync(session.reports[0], 'utf8');
    const chart = JSON.parse(page.match(/<script type="application\/json" id="report-data">(.*?)<\/script>/s)[1]);
    assert.equal(chart.bars.length, data.period.bars);
    const capital = data.strategy.initial_capital;
    const held = chart.buy_and_hold.at(-1)[1];
    assert.ok(Math.abs((held / capital - 1) * 100 - data.metrics.buy_and_hold_return_pct) < 1e-9);
    // A year of daily bars is within the engine's 300 equity points: the curve is whole.
    const deepest = Math.min(...chart.drawdown.map(([, value]) => value));
    assert.ok(Math.abs(deepest - data.metrics.max_drawdown_pct) < 1e-9, `${deepest} vs ${data.metrics.max_drawdown_pct}`);
    const barTimes = new Set(chart.bars.map(([time]) => time));
    for (const trade of chart.trades) assert.ok(barTimes.has(trade.entry) && barTimes.has(trade.exit), trade.entry_time);
  });
});

describe('the report page in Chromium, offline', () => {
  let browser;
  before(async () => {
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
  });
  after(async () => { await browser?.close(); });

  async function open(path) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
    const page = await context.newPage();
    const problems = [];
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith('file:')) return route.continue();
      problems.push(`network request: ${url}`);
      return route.abort();
    });
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.goto(`file://${path}`);
    await page.waitForFunction(() => document.querySelectorAll('#chart canvas').length >= 3);
    await page.waitForTimeout(300); // the charts paint on the next animation frames
    return { page, problems };
  }

  // How many pixels of each legend colour the chart's canvases hold.
  const colourCounts = (page) => page.evaluate(() => {
    const hex = (value) => value.match(/\d+/g).slice(0, 3).map(Number);
    const wanted = [...document.querySelectorAll('#legend .legend-item')]
      .map((item) => [item.dataset.series, hex(getComputedStyle(item.querySelector('.swatch')).backgroundColor)]);
    const counts = Object.fromEntries(wanted.map(([key]) => [key, 0]));
    for (const canvas of document.querySelectorAll('#chart canvas')) {
      if (!canvas.width || !canvas.height) continue;
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < pixels.length; i += 4) {
        for (const [key, [r, g, b]] of wanted) {
          if (pixels[i] === r && pixels[i + 1] === g && pixels[i + 2] === b && pixels[i + 3] === 255) counts[key] += 1;
        }
      }
    }
    return counts;
  });

  for (const [index, name] of [[0, 'daily'], [1, 'intraday']]) {
    it(`draws every series of the ${name} report and logs no error`, async () => {
      const { page, problems } = await open(session.reports[index]);
      const screenshot = join(env('OUTPUT_DIR'), `backtest-report-${name}.png`);
      mkdirSync(env('OUTPUT_DIR'), { recursive: true });
      await page.screenshot({ path: screenshot });
      assert.ok(readFileSync(screenshot).length > 10000, 'the screenshot holds a picture');

      const counts = await colourCounts(page);
      const trades = session.steps[index + 1].reply.data.trades;
      const expected = ['bar-up', 'bar-down', 'entry', 'equity', 'buy-and-hold', 'drawdown'];
      if (trades.some((trade) => trade.profit >= 0)) expected.push('exit-gain');
      if (trades.some((trade) => trade.profit < 0)) expected.push('exit-loss');
      for (const key of expected) assert.ok(counts[key] > 20, `${key} drawn: ${JSON.stringify(counts)}`);
      assert.deepEqual(problems, []);
      await page.context().close();
    });
  }

  it('tells each trade of the daily report when its entry or exit bar is hovered', async () => {
    const { page, problems } = await open(session.reports[0]);
    const trades = session.steps[1].reply.data.trades;
    assert.ok(trades.length > 0, 'a year of a moving market crosses its averages');
    // The bars lie evenly across the price pane's plot (the widest canvas of its row);
    // aim at a bar's middle and try a few pixels either side.
    const periodBars = session.steps[1].reply.data.period.bars;
    const plot = await page.evaluate(() => {
      const canvases = [...document.querySelectorAll('#chart canvas')];
      const first = canvases.reduce((a, b) => (b.getBoundingClientRect().width > a.getBoundingClientRect().width ? b : a));
      const r = first.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width };
    });
    const chart = JSON.parse(await page.locator('#report-data').textContent());
    assert.equal(chart.bars.length, periodBars);
    const barIndex = new Map(chart.bars.map(([time], index) => [time, index]));
    const tipAt = async (x) => {
      await page.mouse.move(x, plot.y + 120);
      return page.locator('#trade-tip').evaluate((tip) => (tip.hidden ? '' : tip.innerText));
    };
    const money = (value) => value.toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    for (const [i, trade] of trades.entries()) {
      const reason = trade.exit_reason === 'signal' ? 'exit signal' : trade.exit_reason.replaceAll('_', ' ');
      const told = [`Trade ${i + 1}: long, ${trade.quantity} shares`,
        `Entry ${trade.entry_time} at ${money(trade.entry_price)}`,
        `Exit ${trade.exit_time} at ${money(trade.exit_price)} (${reason})`,
        `Profit ${money(trade.profit)} (${money(trade.return_pct)}%)`].join('\n');
      for (const time of [chart.trades[i].entry, chart.trades[i].exit]) {
        const middle = plot.x + (barIndex.get(time) + 0.5) * (plot.width / chart.bars.length);
        let shown = '';
        for (const offset of [0, -2, 2, -4, 4, -6, 6]) {
          shown = await tipAt(middle + offset);
          if (shown.includes(told)) break;
        }
        assert.ok(shown.includes(told), `hovering ${time} of trade ${i + 1} shows:\n${shown}\nnot:\n${told}`);
      }
    }
    assert.deepEqual(problems, []);
    await page.context().close();
  });
});
