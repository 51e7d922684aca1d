// circle's run for n = 18749 in each module of the page (circle.wasm, scalar chords;
// circle-simd.wasm, SIMD128 chords) under node, without the page: the milliseconds of the
// first run of a freshly compiled module and the median of the runs after it, each a new
// instance as in the page's worker. Run it pinned (taskset), as page_timing.mjs is.
//
//   node module_timing.mjs --page DIR [--runs N]
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
  options: { page: { type: 'string' }, runs: { type: 'string', default: '40' } },
});
if (!options.page) throw new Error('--page is needed');
const require = createRequire(import.meta.url);
// Under node every instance of the module adds its handlers of uncaught errors to process.
process.setMaxListeners(0);
const kInput = new TextEncoder().encode('18749');

async function timedRun(createCircle, compiled) {
  let position = 0;
  const host = {
    readInput(view) {
      const piece = kInput.subarray(position, position + view.length);
      view.set(piece);
      position += piece.length;
      return piece.length;
    },
    createOutput() {},
    write() {},
  };
  const start = performance.now();
  const module = await createCircle({
    circleHost: host,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(compiled, imports).then((instance) => done(instance));
      return {};
    },
  });
  try {
    module._CircleRun();
  } catch (end) {
    if (!end || end.name !== 'ExitStatus' || end.status !== 0) throw end;
  }
  return performance.now() - start;
}

for (const name of ['circle', 'circle-simd']) {
  const path = join(options.page, name);
  if (!existsSync(path + '.wasm')) continue;
  const createCircle = require(path + '.js');
  const compiled = await WebAssembly.compile(readFileSync(path + '.wasm'));
  const first = await timedRun(createCircle, compiled);
  const runs = [];
  for (let run = 0; run < Number(options.runs); run += 1) runs.push(await timedRun(createCircle, compiled));
  runs.sort((a, b) => a - b);
  console.log((name + '.wasm under node ' + process.version + ', n = 18749:').padEnd(44) + ' first ' + first.toFixed(2)
    + ' ms, then median ' + runs[Math.floor(runs.length / 2)].toFixed(2) + ' ms (' + runs[0].toFixed(2) + '–'
    + runs[runs.length - 1].toFixed(2) + ')');
}
