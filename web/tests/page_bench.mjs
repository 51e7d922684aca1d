// How long circle takes in the page on a chosen file of 64 MiB of blanks, which it reads
// to its end: the median of several runs of the time the page shows for circle itself
// (from the start of the run in the worker to circle's end), against the same file read
// by the Linux build, as scripts/bench-web.sh runs both on one core.
//
//   node page_bench.mjs --page DIR --file PATH --runs N [--chromium PATH]
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize } from 'node:path';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';

const { values: options } = parseArgs({
  options: { page: { type: 'string' }, file: { type: 'string' }, runs: { type: 'string' }, chromium: { type: 'string' } },
});
const kTypes = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const kRunTimeoutMs = 600000;

function findChromium() {
  if (options.chromium) return options.chromium;
  if (process.env.CIRCLE_CHROMIUM) return process.env.CIRCLE_CHROMIUM;
  for (const directory of (process.env.PATH || '').split(delimiter)) {
    if (existsSync(join(directory, 'chromium'))) return join(directory, 'chromium');
  }
  throw new Error('no chromium');
}

const root = normalize(options.page);
const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://127.0.0.1').pathname;
  const file = normalize(join(root, path === '/' ? 'index.html' : path));
  if (!file.startsWith(root) || !existsSync(file)) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = 'http://127.0.0.1:' + server.address().port;
const profile = mkdtempSync(join(tmpdir(), 'circle-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(), headless: true, args: ['--disable-gpu', '--no-first-run'],
});
try {
  const page = context.pages()[0] || (await context.newPage());
  const seconds = [];
  for (let i = 0; i < Number(options.runs || 5); ++i) {
    await page.goto(origin + '/');
    await page.waitForSelector('#run:not([disabled])');
    await page.setInputFiles('#file', options.file);
    await page.waitForSelector('body[data-state=done]', { timeout: kRunTimeoutMs });
    const progress = await page.textContent('#progress');
    const read = await page.textContent('#in-read');
    const circle = /: circle (\d+\.\d+) s/.exec(progress);
    if (!circle) throw new Error('no time of circle in: ' + progress);
    seconds.push(Number(circle[1]));
    console.log('run ' + (i + 1) + ': circle ' + circle[1] + ' s; ' + read);
  }
  seconds.sort((a, b) => a - b);
  console.log('page: circle on the file, median of ' + seconds.length + ' runs: ' + seconds[(seconds.length - 1) >> 1].toFixed(3) + ' s');
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
