// Runs circle, then circle-trace's pass lines and picture, off the page's thread, and
// posts what they write as they write it. The module is fetched, compiled and warmed once,
// when the page loads; every run gets a new instance of it, since a run ends its instance.
'use strict';

// The module with the SIMD128 chord kernel where the engine has SIMD128 (an engine
// without it refuses that module whole), else the one with the scalar kernel alone. The
// probe is a module of one function that compares two vectors of 64-bit integers, among
// the last instructions SIMD128 gained.
const kSimdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // the header, version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // types: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x0f, 0x01, 0x0d, 0x00, // its code, no locals:
  0x41, 0x00, 0xfd, 0x0f, 0x41, 0x00, 0xfd, 0x0f, // i8x16.splat(0) twice,
  0xfd, 0xd7, 0x01, 0x0b, // i64x2.lt_s, end
]);
const moduleName = WebAssembly.validate(kSimdProbe) ? 'circle-simd' : 'circle';

importScripts(moduleName + '.js');

const kStandardOutput = 1;
const kOutputFile = 2;
const kMessage = 3;

const compiled = fetch(moduleName + '.wasm')
  .then((response) => {
    if (!response.ok) throw new Error(moduleName + '.wasm: ' + response.status);
    return response.arrayBuffer();
  })
  .then((bytes) => WebAssembly.compile(bytes));

// circle.in's bytes in order: from a Uint8Array, or from a File read in slices of
// kInputSlice bytes, only as far as the run asks for them. A run asks for 128 bytes at a
// time; a File read 128 bytes a call took minutes for 64 MiB of blanks. position() is how
// many bytes it has given to the run so far.
const kInputSlice = 4 * 1024 * 1024;

function inputReader(source) {
  let position = 0;
  let slice = new Uint8Array(0);
  let sliceStart = 0;
  const bytesAt = (start, count) => {
    if (source instanceof Uint8Array) return source.subarray(start, start + count);
    if (start < sliceStart || start >= sliceStart + slice.length) {
      sliceStart = start;
      slice = new Uint8Array(new FileReaderSync().readAsArrayBuffer(source.slice(start, start + kInputSlice)));
    }
    return slice.subarray(start - sliceStart, start - sliceStart + count);
  };
  // A read is short only at the end of circle.in, even across two slices.
  const read = (view) => {
    let done = 0;
    while (done < view.length) {
      const piece = bytesAt(position, view.length - done);
      if (piece.length === 0) break;
      view.set(piece, done);
      done += piece.length;
      position += piece.length;
    }
    return done;
  };
  read.position = () => position;
  return read;
}

// One run in a new instance: entry(module) calls one of its entries, which ends by the
// platform's exit. Returns the exit status and the module (whose memory still holds the
// run's variables).
async function runInstance(host, entry) {
  const module = await createCircle({
    circleHost: host,
    instantiateWasm(imports, done) {
      compiled.then((wasm) => WebAssembly.instantiate(wasm, imports)).then((instance) => done(instance));
      return {};
    },
  });
  try {
    entry(module);
  } catch (end) {
    if (end && end.name === 'ExitStatus') return { status: end.status, module };
    throw end;
  }
  throw new Error('the run returned without an exit status');
}

function silentInput() {
  return () => 0;
}

async function runCircle(source) {
  const start = performance.now();
  let output = null;
  const message = [];
  const readInput = inputReader(source);
  const host = {
    readInput,
    createOutput() {
      output = [];
    },
    write(target, bytes) {
      if (target === kStandardOutput) postMessage({ kind: 'stdout', bytes });
      else if (target === kOutputFile) output.push(...bytes);
      else if (target === kMessage) message.push(...bytes);
    },
  };
  const { status, module } = await runInstance(host, (m) => m._CircleRun());
  postMessage({
    kind: 'circle',
    status,
    output: output && Uint8Array.from(output),
    message: Uint8Array.from(message),
    inputSize: source instanceof Uint8Array ? source.length : source.size,
    inputRead: readInput.position(),
    milliseconds: performance.now() - start,
  });
  return { status, n: module._CircleValue() };
}

// circle-trace's lines for n: each pass line goes to the page as it is made.
async function runPassLines(n) {
  postMessage({ kind: 'search', n });
  const start = performance.now();
  let pending = '';
  const host = {
    readInput: silentInput(),
    createOutput() {},
    write(target, bytes) {
      pending += String.fromCharCode(...bytes);
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        postMessage({ kind: 'pass', line: pending.slice(0, end) });
        pending = pending.slice(end + 1);
      }
    },
  };
  const { status } = await runInstance(host, (m) => m._CircleTrace(n));
  postMessage({ kind: 'passes', status, milliseconds: performance.now() - start });
}

async function runPicture(n) {
  const start = performance.now();
  const parts = [];
  const host = {
    readInput: silentInput(),
    createOutput() {},
    write(target, bytes) {
      parts.push(bytes);
    },
  };
  const { status } = await runInstance(host, (m) => m._CirclePicture(n));
  const svg = new TextDecoder().decode(await new Blob(parts).arrayBuffer());
  postMessage({ kind: 'picture', status, svg, milliseconds: performance.now() - start });
}

// Runs at load, before the page may start one, on hosts that drop what the runs write:
// the engine compiles each function at its first call and optimises it once it has run a
// while, in the background, so these give the visitor's first run the code of the next.
// Each round is a page's run for kWarmN (circle, the pass lines, the picture); after
// kWarmRoundsAtLeast of them, the rounds go on until one takes no less than kSettled of
// the one before, kWarmRoundsAtMost in all.
const kWarmN = 18749;
const kWarmRoundsAtLeast = 3;
const kWarmRoundsAtMost = 10;
const kSettled = 0.9;

async function warmRound() {
  const start = performance.now();
  const source = new TextEncoder().encode(String(kWarmN));
  const silent = { createOutput() {}, write() {} };
  await runInstance({ ...silent, readInput: inputReader(source) }, (m) => m._CircleRun());
  await runInstance({ ...silent, readInput: silentInput() }, (m) => m._CircleTrace(kWarmN));
  await runInstance({ ...silent, readInput: silentInput() }, (m) => m._CirclePicture(kWarmN));
  return performance.now() - start;
}

async function warm() {
  const rounds = [];
  while (rounds.length < kWarmRoundsAtMost) {
    rounds.push(await warmRound());
    const [before, last] = rounds.slice(-2);
    if (rounds.length >= kWarmRoundsAtLeast && last >= kSettled * before) return;
  }
}

compiled
  .then(() => warm())
  .then(
    () => postMessage({ kind: 'ready' }),
    (error) => postMessage({ kind: 'failed', text: String(error) }),
  );

onmessage = async (event) => {
  const start = performance.now();
  try {
    const { status, n } = await runCircle(event.data.source);
    if (status === 0) {
      await runPassLines(n);
      await runPicture(n);
    }
    postMessage({ kind: 'done', milliseconds: performance.now() - start });
  } catch (error) {
    postMessage({ kind: 'failed', text: String(error && error.stack ? error.stack : error) });
  }
};
