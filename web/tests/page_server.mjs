// What the page's tests and its timing share: a server of the page's files on 127.0.0.1,
// and the Chromium to run it in.
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { delimiter, extname, join, normalize } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

// The files of the folder `page`, on a port of its own; resolves to the server.
export function serve(page) {
  const root = normalize(page);
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Chromium: `named` if given, else $CIRCLE_CHROMIUM, else `chromium` on PATH.
export function findChromium(named) {
  if (named) return named;
  if (process.env.CIRCLE_CHROMIUM) return process.env.CIRCLE_CHROMIUM;
  for (const directory of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(directory, 'chromium');
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium: put it on PATH, or name it with --chromium or CIRCLE_CHROMIUM');
}

// The flags every launch takes: no GPU, nothing fetched from elsewhere.
export const kChromiumFlags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
