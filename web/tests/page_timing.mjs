// How long the page takes for n = 18749, from the click on Run: the first run of a
// freshly started Chromium (every trial a new browser, so that no compiled code carries
// over) and the runs after it in the same page, each to circle's result on the page and
// to the end of the whole run (pass table and picture too), and the runs of n = 1, which
// compute almost nothing: the page's own time from a click to a result. Beside them the native
// search on the software unit (search_benchmark's ProgramSearch<SoftUnit>), run from here,
// so on the same processors. Run it pinned (taskset) to time everything on one core.
//
//   node page_timing.mjs --page DIR --search-benchmark PATH [--trials N] [--warm N] [--chromium PATH]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { findChromium, kChromiumFlags, serve } from './page_server.mjs';

const { values: options } = parseArgs({
  options: {
    page: { type: 'string' },
    'search-benchmark': { type: 'string' },
    trials: { type: 'string', default: '7' },
    warm: { type: 'string', default: '10' },
    chromium: { type: 'string' },
  },
});
for (const name of ['page', 'search-benchmark']) {
  if (!options[name]) throw new Error('--' + name + ' is needed');
}
const kInput = '18749';
// A run with almost nothing to compute: the time the page itself takes from a click to
// circle's result (the messages between the page and its worker, and drawing).
const kFloorInput = '1';
const kRunTimeoutMs = 60000;
// The pause before each click, as a visitor's: what the page drew last is painted, and
// its painting does not share the run's processor.
const kPauseMs = 500;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const range = (values) => Math.min(...values).toFixed(2) + '–' + Math.max(...values).toFixed(2);

// One run from the click: the milliseconds until circle's exit status is shown, and until
// the whole run is done.
async function timedRun(page) {
  await page.waitForTimeout(kPauseMs);
  return page.evaluate(
    (timeout) =>
      new Promise((resolve, reject) => {
        const status = document.getElementById('status');
        let circle = null;
        const timer = setTimeout(() => reject(new Error('the run took over ' + timeout + ' ms')), timeout);
        const observer = new MutationObserver(() => {
          const now = performance.now();
          if (circle === null && status.textContent !== 'running' && status.textContent !== '') circle = now - start;
          if (document.body.dataset.state === 'done') {
            observer.disconnect();
            clearTimeout(timer);
            resolve({ circle, whole: now - start });
          }
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        const start = performance.now();
        document.getElementById('run').click();
      }),
    kRunTimeoutMs,
  );
}

// A fresh browser: the milliseconds from the page's address to Run being enabled, its
// first run and `warm` runs after it, then `warm` runs of kFloorInput.
async function trial(origin, warm) {
  const profile = mkdtempSync(join(tmpdir(), 'circle-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(options.chromium),
    headless: true,
    args: kChromiumFlags,
  });
  const fetched = [];
  context.on('request', (request) => {
    const url = new URL(request.url());
    if (url.protocol === 'http:' && url.origin === origin) fetched.push(url.pathname === '/' ? 'index.html' : url.pathname.slice(1));
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const loadStart = Date.now();
    await page.goto(origin + '/');
    await page.waitForSelector('#run:not([disabled])', { timeout: kRunTimeoutMs });
    const load = Date.now() - loadStart;
    await page.fill('#input', kInput);
    const first = await timedRun(page);
    const after = [];
    for (let run = 0; run < warm; run += 1) after.push(await timedRun(page));
    await page.fill('#input', kFloorInput);
    const floor = [];
    for (let run = 0; run < warm; run += 1) floor.push(await timedRun(page));
    return { load, first, after, floor, fetched };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// The native search's median milliseconds, from Google Benchmark's JSON.
function nativeSearch() {
  const run = spawnSync(options['search-benchmark'], ['--benchmark_filter=ProgramSearch<SoftUnit>',
    '--benchmark_repetitions=10', '--benchmark_report_aggregates_only=true', '--benchmark_format=json'],
  { maxBuffer: 16 << 20 });
  if (run.status !== 0) throw new Error('search_benchmark ended with ' + run.status + ': ' + run.stderr);
  const result = JSON.parse(run.stdout.toString('utf8')).benchmarks.find((b) => b.aggregate_name === 'median');
  const perMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[result.time_unit];
  return result.real_time * perMs;
}

const server = await serve(options.page);
const origin = 'http://127.0.0.1:' + server.address().port;
const trials = [];
try {
  for (let t = 0; t < Number(options.trials); t += 1) trials.push(await trial(origin, Number(options.warm)));
} finally {
  server.close();
}
const native = nativeSearch();
const chromiumVersion = spawnSync(findChromium(options.chromium), ['--version']).stdout.toString('utf8').trim();
const cores = cpus();
console.log('machine: ' + cores[0].model + ', ' + cores.length + ' processors seen, '
  + readFileSync('/proc/self/status', 'utf8').match(/Cpus_allowed_list:\s*(\S+)/)[1] + ' allowed; ' + chromiumVersion);
const bytesOf = (names) => names.reduce((sum, name) => sum + statSync(join(options.page, name)).size, 0);
const fetched = [...new Set(trials.flatMap((t) => t.fetched))];
console.log('page: ' + options.page + ', ' + bytesOf(readdirSync(options.page)) + ' bytes in all; a visit fetched '
  + fetched.join(' ') + ': ' + bytesOf(fetched) + ' bytes');
console.log('n = ' + kInput + ', ' + trials.length + ' fresh browsers, ' + options.warm + ' runs after the first in each;'
  + ' milliseconds, median (range)');
const firsts = trials.map((t) => t.first.circle);
const warms = trials.flatMap((t) => t.after.map((r) => r.circle));
const firstWhole = trials.map((t) => t.first.whole);
const warmWhole = trials.flatMap((t) => t.after.map((r) => r.whole));
const loads = trials.map((t) => t.load);
const line = (name, values) => console.log(name.padEnd(40) + median(values).toFixed(2).padStart(9) + '  (' + range(values) + ')');
line('load, address to Run enabled', loads);
line('circle, first run', firsts);
line('circle, warm runs', warms);
line('whole run (table, picture), first', firstWhole);
line('whole run (table, picture), warm', warmWhole);
line('circle, n = ' + kFloorInput + ', warm: the page\'s own time', trials.flatMap((t) => t.floor.map((r) => r.circle)));
line('native search, software unit', [native]);
console.log('first / warm (circle): ' + (median(firsts) / median(warms)).toFixed(2)
  + '; warm / native: ' + (median(warms) / native).toFixed(2));
