// The page in headless Chromium, against the Linux build: for each input of the table,
// the page's exit status, message, trace lines, circle.out, pass table and picture must be
// the bytes that circle and circle-trace give on Linux. The page is served by a server of
// this test's own on 127.0.0.1, and no request may go anywhere else; one run is made with
// the network taken away after the page loaded. At 390 and 1280 pixels wide, after runs
// that end in several ways, axe-core finds no violation of the WCAG 2 A and AA rules and
// the page does not scroll sideways. Stop, stale results and a chosen file that runs at
// once are tried too. A screenshot of every run is kept.
//
//   node page_test.mjs --page DIR --circle PATH --trace PATH --shots DIR [--chromium PATH]
//
// Chromium is --chromium, else $CIRCLE_CHROMIUM, else `chromium` on PATH. The last line
// is "web: N passed, N failed"; the exit status is 1 when anything failed.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { findChromium, kChromiumFlags, serve } from './page_server.mjs';

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const { values: options } = parseArgs({
  options: {
    page: { type: 'string' },
    circle: { type: 'string' },
    trace: { type: 'string' },
    shots: { type: 'string' },
    chromium: { type: 'string' },
  },
});
for (const name of ['page', 'circle', 'trace', 'shots']) {
  if (!options[name]) throw new Error('--' + name + ' is needed');
}

// A run of the page is given up after this long; n = 18749 takes well under a second.
const kRunTimeoutMs = 60000;
// A file far larger than circle.in's token: circle reads only its first piece.
const kLargeFileBytes = 64 * 1024 * 1024;
// What circle reads of it at most: its number and the line's end, in a few buffers.
const kLargeFileReadBytes = 4096;
// A file of blanks before its number, which circle reads to its end.
const kBlankFileBytes = 64 * 1024 * 1024;
// The widths of a phone and of a desktop, and the rules axe-core holds the page to.
const kPhone = { width: 390, height: 844 };
const kDesktop = { width: 1280, height: 900 };
const kAxeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];
// The smallest text of the picture as a phone shows it, in CSS pixels.
const kSmallestPictureText = 9;

// Each with the n that circle reads from it, when it reads one.
const cases = [
  { name: 'n=5', text: '5', n: 5 },
  { name: 'n=-5', text: '-5', n: -5 },
  { name: 'n=0', text: '0', n: 0 },
  { name: 'n=1', text: '1', n: 1 },
  { name: 'n=354', text: '354', n: 354 },
  { name: 'n=18749', text: '18749', n: 18749 },
  { name: 'not-an-integer', text: '5x' },
  { name: 'out-of-range', text: '40000' },
  { name: 'hex', text: '$FFFF8000', n: -32768 },
  { name: 'empty', text: '', n: 0 },
  { name: 'nul-byte', text: '\0', n: 0 },
];
// Dropped files: read byte for byte, whatever their bytes, and only as far as circle reads.
const files = [
  { name: 'dropped-nul-byte', bytes: Buffer.from([0]), n: 0, drop: true },
  { name: 'file-blanks-and-high-bytes', bytes: Buffer.from([0x20, 0x0d, 0x0a, 0x31, 0x30, 0x0d, 0x0a, 0xff, 0xfe]), n: 10 },
  { name: 'file-large', bytes: Buffer.concat([Buffer.from('354\r\n'), Buffer.alloc(kLargeFileBytes, 0x78)]), n: 354,
    readAtMost: kLargeFileReadBytes },
  { name: 'file-64-MiB-of-blanks', bytes: Buffer.concat([Buffer.alloc(kBlankFileBytes, 0x20), Buffer.from('5')]), n: 5 },
];
// The page after these runs, at both widths.
const accessibilityCases = [
  { name: 'n=5', text: '5' },
  { name: 'n=0', text: '0' },
  { name: 'n=354', text: '354' },
  { name: 'n=18749', text: '18749' },
  { name: 'not-an-integer', text: '5x' },
  { name: 'out-of-range', text: '40000' },
];

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed += 1;
  } else {
    failed += 1;
    console.log('FAILED ' + name + (detail ? ': ' + detail : ''));
  }
}
// A failure shows where the two first differ.
function checkEqual(name, actual, expected) {
  if (actual === expected) {
    check(name, true);
    return;
  }
  const a = String(actual);
  const b = String(expected);
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) at += 1;
  const around = (t) => JSON.stringify(t.slice(Math.max(0, at - 40), at + 80));
  check(name, false, 'first difference at ' + at + ': got ' + around(a) + ', expected ' + around(b));
}

const hex = (bytes) => Buffer.from(bytes).toString('hex').toUpperCase().replace(/(..)(?=.)/g, '$1 ');

// circle on Linux in a directory of its own, with circle.in holding bytes.
function linuxRun(bytes) {
  const directory = mkdtempSync(join(tmpdir(), 'circle-web-'));
  try {
    writeFileSync(join(directory, 'circle.in'), bytes);
    const run = spawnSync(options.circle, [], { cwd: directory, maxBuffer: 1 << 20 });
    const outPath = join(directory, 'circle.out');
    return {
      status: run.status,
      stdout: run.stdout,
      output: existsSync(outPath) ? readFileSync(outPath) : null,
    };
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

function linuxTrace(args) {
  const run = spawnSync(options.trace, args, { maxBuffer: 16 << 20 });
  if (run.status !== 0) throw new Error('circle-trace ' + args.join(' ') + ' ended with ' + run.status);
  return run.stdout.toString('utf8');
}

// What the page shows once the run is over.
async function pageResult(page) {
  await page.waitForSelector('body[data-state=done]', { timeout: kRunTimeoutMs });
  return page.evaluate(async () => {
    const text = (id) => document.getElementById(id).textContent;
    const image = document.querySelector('#picture img');
    return {
      progress: text('progress'),
      inRead: text('in-read'),
      status: text('status'),
      message: text('message'),
      messageHex: document.getElementById('message').dataset.hex,
      outText: text('out-text'),
      outHex: text('out-hex'),
      traceCount: text('trace-count'),
      traceLines: text('trace-lines'),
      traceHex: document.getElementById('trace-lines').dataset.hex,
      searchShown: !document.getElementById('search').hidden,
      passRows: Array.from(document.querySelectorAll('#passes tbody tr'), (row) =>
        Array.from(row.cells, (cell) => cell.textContent).join('\t'),
      ),
      searchNote: text('search-note'),
      resultLine: text('result-line'),
      picture: image ? await (await fetch(image.src)).text() : null,
    };
  });
}

const byteCount = (count) => count + (count === 1 ? ' byte' : ' bytes');

// How much of circle.in the page says circle read: all of it, or at most readAtMost bytes.
function checkRead(name, shown, size, readAtMost) {
  const prefix = byteCount(size) + ', of which circle read ';
  if (readAtMost === undefined) {
    checkEqual(name + ': circle.in read', shown.inRead, prefix + byteCount(size));
    return;
  }
  const read = shown.inRead.startsWith(prefix) ? parseInt(shown.inRead.slice(prefix.length), 10) : NaN;
  check(name + ': circle.in read only in part', read > 0 && read <= readAtMost, shown.inRead);
}

// The page's result against circle's and circle-trace's on Linux.
function compare(name, shown, bytes, expectedN, readAtMost) {
  checkRead(name, shown, bytes.length, readAtMost);
  const linux = linuxRun(bytes);
  checkEqual(name + ': exit status', shown.status, String(linux.status));
  const lines = linux.stdout.toString('latin1').split('\r\n');
  const message = linux.status === 0 ? '' : lines[lines.length - 2];
  const traceBytes = linux.stdout.subarray(0, linux.stdout.length - (message === '' ? 0 : message.length + 2));
  checkEqual(name + ': trace bytes', shown.traceHex, hex(traceBytes));
  const traceCount = traceBytes.filter((b) => b === 0x0a).length;
  checkEqual(name + ': trace count', shown.traceCount, traceCount + (traceCount === 1 ? ' line' : ' lines'));
  checkEqual(name + ': trace lines', shown.traceLines, traceBytes.toString('latin1').replace(/\r\n/g, '\n'));
  checkEqual(name + ': message', shown.message, message === '' ? 'none' : message);
  checkEqual(name + ': message bytes', shown.messageHex, message === '' ? '' : hex(Buffer.from(message + '\r\n')));
  if (linux.output === null) {
    checkEqual(name + ': circle.out', shown.outText, 'not written');
    checkEqual(name + ': circle.out bytes', shown.outHex, '');
  } else {
    checkEqual(name + ': circle.out', shown.outText, linux.output.toString('latin1').replace(/\r\n$/, ''));
    checkEqual(name + ': circle.out bytes', shown.outHex, hex(linux.output));
  }
  checkEqual(name + ': search shown', shown.searchShown, linux.status === 0);
  if (linux.status !== 0) return;
  const n = String(expectedN);
  checkEqual(name + ': n', shown.searchNote, 'The search for n = ' + n + ', as circle-trace ' + n + ' shows it.');
  const table = linuxTrace([n]).split('\n').slice(1, -1);
  checkEqual(name + ': pass table', shown.passRows.join('\n'), table.slice(0, -1).join('\n'));
  const result = table[table.length - 1].split('\t');
  checkEqual(name + ': result line', shown.resultLine,
    'circle.out holds ' + result[1] + ' after ' + result[2] + ' evaluations of the angle sum.');
  checkEqual(name + ': picture', shown.picture, linuxTrace(['--svg', n]));
}

// A file dropped on the page, as a drag from the desktop would drop it.
async function dropFile(page, bytes) {
  await page.evaluate((content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], 'circle.in'));
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    document.getElementById('drop').dispatchEvent(drop);
  }, Array.from(bytes));
}

// n = 18749 shows its progress: the trace lines and then the passes appear one by one as
// they are made, not all at the end, and the time is shown.
async function checkProgress(page, origin) {
  await page.goto(origin + '/');
  await page.waitForSelector('#run:not([disabled])');
  await page.fill('#input', '18749');
  await page.evaluate(() => {
    window.seen = { rows: [], progress: [] };
    new MutationObserver(() => {
      window.seen.rows.push(document.querySelectorAll('#passes tbody tr').length);
      window.seen.progress.push(document.getElementById('progress').textContent);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await page.click('#run');
  await page.waitForSelector('body[data-state=done]', { timeout: kRunTimeoutMs });
  const seen = await page.evaluate(() => window.seen);
  const counts = new Set(seen.rows);
  check('progress: the passes appear one by one', counts.size === 21, 'row counts seen: ' + [...counts].join(' '));
  check('progress: the trace lines appear as they are made',
    seen.progress.some((text) => /^circle: 1 line, /.test(text)) && seen.progress.some((text) => /^circle: 17 lines, /.test(text)),
    seen.progress.slice(0, 5).join(' | '));
  check('progress: the pass count and time', seen.progress.some((text) => /^Search: pass 10 of 20, \d+\.\d{3} s$/.test(text)),
    seen.progress.filter((text) => text.startsWith('Search')).slice(0, 3).join(' | '));
  const done = await page.textContent('#progress');
  console.log('n = 18749 in the page: ' + done);
  check('progress: the time taken', /^Done in \d+\.\d{3} s: circle \d+\.\d{3} s, the pass table \d+\.\d{3} s, the picture \d+\.\d{3} s\.$/.test(done), done);
}

// The page as a person meets it, after a run has ended: axe-core's rules, no sideways
// scroll, and on a phone the picture's text no smaller than kSmallestPictureText.
async function checkAccessibility(page, origin, viewport) {
  await page.setViewportSize(viewport);
  for (const c of accessibilityCases) {
    const name = c.name + ' at ' + viewport.width + ' px';
    await page.goto(origin + '/?n=' + encodeURIComponent(c.text));
    await page.waitForSelector('body[data-state=done]', { timeout: kRunTimeoutMs });
    await page.screenshot({ path: join(options.shots, 'width-' + viewport.width + '-' + c.name + '.png'), fullPage: true });
    await page.addScriptTag({ path: axeScript });
    for (const open of [false, true]) {
      const state = name + (open ? ', pass table open' : '');
      const opened = await page.evaluate((o) => {
        const details = document.getElementById('pass-details');
        if (details !== null) details.open = o;
        return details !== null;
      }, open);
      check(state + ': the pass table in a details element', opened);
      const found = await page.evaluate((tags) => axe.run(document, { runOnly: { type: 'tag', values: tags } }), kAxeTags);
      checkEqual(state + ': axe-core violations',
        found.violations.map((v) => v.id + ' (' + v.nodes.length + ': ' + v.nodes[0].target.join(' ') + ')').join(', '), '');
      const sideways = await page.evaluate(() => document.scrollingElement.scrollWidth - document.scrollingElement.clientWidth);
      check(state + ': no sideways scroll', sideways <= 0, 'scrolls by ' + sideways + ' px');
    }
    const smallest = await page.evaluate(async () => {
      const image = document.querySelector('#picture img');
      if (image === null) return null;
      const svg = await (await fetch(image.src)).text();
      const sizes = Array.from(svg.matchAll(/font-size="(\d+(?:\.\d+)?)"/g), (m) => Number(m[1]));
      return (Math.min(...sizes) * image.getBoundingClientRect().width) / image.naturalWidth;
    });
    if (smallest !== null) check(name + ': the picture\u2019s smallest text', smallest >= kSmallestPictureText, smallest + ' px');
    if (smallest !== null) {
      const link = await page.evaluate(async () => {
        const a = document.getElementById('picture-link');
        const image = document.querySelector('#picture img');
        return { shown: a.offsetParent !== null, download: a.download, same: (await (await fetch(a.href)).text()) === (await (await fetch(image.src)).text()) };
      });
      check(name + ': a link to the picture as SVG', link.shown && link.same && /^circle-search-.*\.svg$/.test(link.download), JSON.stringify(link));
    }
  }
}

// The page's workers as they start and end.
function watchWorkers(page) {
  const workers = { started: 0, ended: 0 };
  page.on('worker', (w) => {
    workers.started += 1;
    w.on('close', () => { workers.ended += 1; });
  });
  return workers;
}

async function waitUntil(condition, what) {
  const end = Date.now() + kRunTimeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error('gave up waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Stop pressed while circle runs (at its first trace line) and while the pass table is
// made (at its first row): the run's worker ends, and the page says what was stopped.
async function checkStop(page, origin, workers) {
  for (const during of ['circle', 'search']) {
    await page.goto(origin + '/');
    await page.waitForSelector('#run:not([disabled])');
    await page.fill('#input', '18749');
    await page.evaluate((phase) => {
      const watched = phase === 'circle' ? '#trace-lines' : '#passes tbody';
      const observer = new MutationObserver(() => {
        if (document.querySelector(watched).textContent === '') return;
        observer.disconnect();
        document.getElementById('stop').click();
      });
      observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    }, during);
    const ended = workers.ended;
    await page.click('#run');
    await page.waitForSelector('body[data-state=stopped]', { timeout: kRunTimeoutMs });
    await waitUntil(() => workers.ended > ended, 'the stopped worker to end');
    check('stop during ' + during + ': the worker ended', workers.ended === ended + 1, workers.ended - ended + ' ended');
    const shown = await page.evaluate(() => {
      const text = (id) => document.getElementById(id).textContent;
      return { status: text('status'), outcome: text('outcome'), outText: text('out-text'), progress: text('progress'),
        rows: document.querySelectorAll('#passes tbody tr').length, picture: document.querySelector('#picture img') !== null };
    });
    await page.screenshot({ path: join(options.shots, 'stop-during-' + during + '.png'), fullPage: true });
    if (during === 'circle') {
      checkEqual('stop during circle: no status', shown.status, '');
      check('stop during circle: the page says circle was stopped', /circle was stopped/.test(shown.progress) &&
        /no exit status/.test(shown.outcome), shown.progress + ' | ' + shown.outcome);
    } else {
      checkEqual('stop during the search: circle\u2019s status stays', shown.status, '0');
      checkEqual('stop during the search: circle.out stays', shown.outText, '9999.99');
      check('stop during the search: the page says what was stopped',
        /circle ended with 0; the pass table and the picture were stopped/.test(shown.progress) && !shown.picture && shown.rows < 20,
        shown.progress + ' rows ' + shown.rows);
    }
    // The page runs again afterwards, on its new worker.
    await page.waitForSelector('#run:not([disabled])');
    await page.fill('#input', '5');
    await page.click('#run');
    compare('after stop during ' + during, await pageResult(page), Buffer.from('5'), 5);
  }
}

// Results stay marked as out of date while circle.in differs from what they came from.
async function checkStale(page, origin) {
  await page.goto(origin + '/?n=5');
  await page.waitForSelector('body[data-state=done]', { timeout: kRunTimeoutMs });
  const stale = () => page.evaluate(() => ({ data: document.body.dataset.stale, note: !document.getElementById('stale').hidden }));
  checkEqual('stale: fresh after the run', JSON.stringify(await stale()), JSON.stringify({ data: 'false', note: false }));
  await page.fill('#input', '6');
  checkEqual('stale: marked when the box changes', JSON.stringify(await stale()), JSON.stringify({ data: 'true', note: true }));
  await page.screenshot({ path: join(options.shots, 'stale.png'), fullPage: true });
  await page.fill('#input', '5');
  checkEqual('stale: fresh when the box holds the run\u2019s text again', JSON.stringify(await stale()),
    JSON.stringify({ data: 'false', note: false }));
}

// A group of checks: one that cannot go on is a failure, and the next group still runs.
async function group(name, checks) {
  try {
    await checks();
  } catch (error) {
    check(name, false, String(error && error.message ? error.message.split('\n')[0] : error));
  }
}

// The module the worker loads: circle-simd.wasm where the engine takes SIMD128 code, as
// Chromium does, and circle.wasm where it does not, here a worker whose
// WebAssembly.validate refuses every module; both give the Linux build's bytes.
async function checkModules(context, page, origin) {
  const loaded = [];
  const record = (request) => {
    const path = new URL(request.url()).pathname;
    if (path.endsWith('.wasm')) loaded.push(path.slice(1));
  };
  context.on('request', record);
  await page.goto(origin + '/?n=354');
  compare('module with SIMD128', await pageResult(page), Buffer.from('354'), 354);
  checkEqual('module with SIMD128: loaded', loaded.join(' '), 'circle-simd.wasm');
  loaded.length = 0;
  const workerPath = origin + '/worker.js';
  await context.route(workerPath, async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, body: 'WebAssembly.validate = () => false;\n' + (await response.text()) });
  });
  await page.goto(origin + '/?n=354');
  compare('module without SIMD128', await pageResult(page), Buffer.from('354'), 354);
  checkEqual('module without SIMD128: loaded', loaded.join(' '), 'circle.wasm');
  await context.unroute(workerPath);
  context.off('request', record);
}

async function main() {
  const server = await serve(options.page);
  const origin = 'http://127.0.0.1:' + server.address().port;
  const profile = mkdtempSync(join(tmpdir(), 'circle-chromium-'));
  mkdirSync(options.shots, { recursive: true });
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(options.chromium),
    headless: true,
    viewport: { width: 1000, height: 1400 },
    args: kChromiumFlags,
  });
  const elsewhere = [];
  const errors = [];
  context.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/')) elsewhere.push(url);
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    const workers = watchWorkers(page);
    await checkProgress(page, origin);
    await group('stop', () => checkStop(page, origin, workers));
    await group('stale results', () => checkStale(page, origin));
    await checkModules(context, page, origin);
    for (const c of cases) {
      await page.goto(origin + '/?n=' + encodeURIComponent(c.text));
      const shown = await pageResult(page);
      await page.screenshot({ path: join(options.shots, c.name + '.png'), fullPage: true });
      compare(c.name, shown, Buffer.from(c.text, 'utf8'), c.n);
      checkEqual(c.name + ': address', new URL(page.url()).searchParams.get('n'), c.text);
      if (c.text === '18749') console.log('n = 18749 in the page: ' + shown.progress);
    }
    for (const f of files) {
      await group(f.name, async () => {
        await page.goto(origin + '/');
        await page.waitForSelector('#run:not([disabled])');
        if (f.drop) {
          await dropFile(page, f.bytes);
        } else {
          const file = join(profile, 'circle.in');
          writeFileSync(file, f.bytes);
          await page.setInputFiles('#file', file);
        }
        // A file dropped or chosen runs without Run being pressed.
        const shown = await pageResult(page);
        await page.screenshot({ path: join(options.shots, f.name + '.png'), fullPage: true });
        compare(f.name, shown, f.bytes, f.n, f.readAtMost);
      });
    }
    // Offline once loaded: the network goes, and a run still gives its bytes.
    await page.goto(origin + '/');
    await page.waitForSelector('#run:not([disabled])');
    await context.setOffline(true);
    await page.fill('#input', '10');
    await page.click('#run');
    const offline = await pageResult(page);
    await page.screenshot({ path: join(options.shots, 'offline-n=10.png'), fullPage: true });
    compare('offline n=10', offline, Buffer.from('10'), 10);
    await context.setOffline(false);
    await group('at 390 px', () => checkAccessibility(page, origin, kPhone));
    await group('at 1280 px', () => checkAccessibility(page, origin, kDesktop));
  } finally {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  checkEqual('requests to other sites', elsewhere.join(' '), '');
  checkEqual('errors in the page', errors.join(' | '), '');
}

try {
  await main();
} catch (error) {
  failed += 1;
  console.log('FAILED: ' + (error && error.stack ? error.stack : error));
}
console.log('web: ' + passed + ' passed, ' + failed + ' failed');
process.exitCode = failed === 0 ? 0 : 1;
