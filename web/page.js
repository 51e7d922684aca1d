// The page: circle.in from the box (or a dropped or chosen file, which runs at once), a
// run in worker.js, and what the run gave, shown as it comes. The box's text is kept in
// the address (?n=5), so a result can be linked, and a page opened with one runs it at
// once. Stop ends the worker (a run cannot be interrupted otherwise) and starts another.
'use strict';

const kPasses = 20;
const kLineFeed = 0x0a;

// What each exit status means, in the words of circle(1).
const kStatusMeanings = {
  0: 'normal end: circle.out holds the radius',
  2: 'file not found',
  3: 'path not found',
  4: 'too many open files',
  5: 'access denied',
  6: 'invalid handle: standard output closed',
  101: 'disk full: a file took fewer bytes than were written to it',
  106: 'the first token of circle.in is not an integer (for example 5x or 3.0)',
  150: 'device error 0, write-protected disk',
  152: 'device error 2, drive not ready',
  157: 'device error 7, media type not recognised',
  160: 'device error 10, write fault',
  161: 'device error 11, read fault',
  162: 'device error 12, general failure',
  200: 'division by zero',
  201: 'n outside −32768 to 32767 (for example 40000 or $FFFF)',
  202: 'stack room exhausted',
  205: 'floating-point overflow, or a value too large for a six-byte real',
  207: 'invalid floating-point operation',
  255: 'interrupted by Ctrl-C',
};

const $ = (id) => document.getElementById(id);
let worker = null;
let firstReady = true;
let droppedFile = null;
let running = false;
let circleEnded = false;
let runSource = null; // the box's text or the file of the run shown
let traceBytes = [];
let passCount = 0;
let runStart = 0;
let pictureAddress = null;

function hex(bytes) {
  return Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
}

// Bytes as circle wrote them, one character per byte.
function latin1(bytes) {
  return String.fromCharCode(...bytes);
}

function seconds(milliseconds) {
  return (milliseconds / 1000).toFixed(3) + ' s';
}

function showProgress(text) {
  $('progress').textContent = text;
}

function showTrace() {
  const lines = traceBytes.filter((b) => b === kLineFeed).length;
  $('trace-count').textContent = lines + (lines === 1 ? ' line' : ' lines');
  $('trace-lines').textContent = latin1(traceBytes).replace(/\r\n/g, '\n');
  $('trace-lines').dataset.hex = hex(traceBytes);
  $('trace-lines').hidden = traceBytes.length === 0;
}

function byteCount(count) {
  return count + (count === 1 ? ' byte' : ' bytes');
}

function statusMeaning(status) {
  const meaning = kStatusMeanings[status];
  return meaning === undefined ? 'a status that circle(1) does not list' : meaning;
}

function showOutcome(failed, mark, status, meaning) {
  $('results').classList.toggle('failed', failed);
  $('outcome-mark').textContent = mark;
  $('status').textContent = status;
  $('status-meaning').textContent = meaning;
}

function showCircle(result) {
  circleEnded = true;
  const failed = result.status !== 0;
  showOutcome(failed, failed ? 'Error.' : '', String(result.status), ': ' + statusMeaning(result.status) + '.');
  $('in-read').textContent = byteCount(result.inputSize) + ', of which circle read ' + byteCount(result.inputRead);
  const message = latin1(result.message).replace(/\r\n$/, '');
  $('message').textContent = message === '' ? 'none' : message;
  $('message').dataset.hex = hex(result.message);
  if (result.output === null) {
    $('out-text').textContent = 'not written';
    $('out-hex').textContent = '';
    $('answer-note').textContent = failed ? 'circle ended with run-time error ' + result.status + ' before writing it.' : '';
  } else {
    $('out-text').textContent = latin1(result.output).replace(/\r\n$/, '');
    $('out-hex').textContent = hex(result.output);
  }
  $('out-bytes-row').hidden = result.output === null;
  $('search').hidden = failed;
}

function showSearch(n) {
  $('search-note').textContent = 'The search for n = ' + n + ', as circle-trace ' + n + ' shows it.';
  $('answer-note').textContent =
    'The radius for n = ' + n + ', to two decimals: the lower end of the last interval of the search.';
  $('picture-link').download = 'circle-search-' + n + '.svg';
}

function addPass(line) {
  const cells = line.split('\t');
  if (cells[0] === 'pass') return;
  if (cells[0] === 'result') {
    $('result-line').textContent =
      'circle.out holds ' + cells[1] + ' after ' + cells[2] + ' evaluations of the angle sum.';
    return;
  }
  const row = document.createElement('tr');
  row.className = cells[5];
  for (const cell of cells) {
    const td = document.createElement('td');
    td.textContent = cell;
    row.appendChild(td);
  }
  $('passes').tBodies[0].appendChild(row);
  passCount += 1;
  showProgress('Search: pass ' + passCount + ' of ' + kPasses + ', ' + seconds(performance.now() - runStart));
}

function forgetPicture() {
  if (pictureAddress !== null) URL.revokeObjectURL(pictureAddress);
  pictureAddress = null;
  $('picture').replaceChildren();
  $('picture-file').hidden = true;
}

// The picture at its own size (its width and height are the SVG's), and a link to it.
function showPicture(svg) {
  forgetPicture();
  const size = /<svg [^>]*width="(\d+)" height="(\d+)"/.exec(svg);
  pictureAddress = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  const image = document.createElement('img');
  image.alt = 'The radius search as a picture: ' + $('result-line').textContent;
  if (size) {
    image.width = Number(size[1]);
    image.height = Number(size[2]);
  }
  image.src = pictureAddress;
  $('picture').replaceChildren(image);
  $('picture-link').href = pictureAddress;
  $('picture-file').hidden = false;
}

// The results shown are stale once circle.in is no longer what they were made from.
function currentSource() {
  return droppedFile !== null ? droppedFile : $('input').value;
}

function markStale() {
  const stale = runSource !== null && !running && currentSource() !== runSource;
  $('results').classList.toggle('stale', stale);
  $('search').classList.toggle('stale', stale);
  $('stale').hidden = !stale;
  document.body.dataset.stale = String(stale);
}

function finish(text, state) {
  running = false;
  $('run').disabled = !worker.ready;
  $('stop').disabled = true;
  showProgress(text);
  document.body.dataset.state = state;
  markStale();
}

const times = {};
function onMessage(event) {
  const m = event.data;
  switch (m.kind) {
    case 'ready': {
      worker.ready = true;
      $('run').disabled = running;
      const first = firstReady;
      firstReady = false;
      if (worker.runWhenReady) {
        run();
      } else if (first) {
        showProgress('Ready.');
        if (new URLSearchParams(location.search).has('n')) run();
      }
      break;
    }
    case 'stdout':
      traceBytes.push(...m.bytes);
      showTrace();
      showProgress('circle: ' + $('trace-count').textContent + ', ' + seconds(performance.now() - runStart));
      break;
    case 'circle':
      times.circle = m.milliseconds;
      showTrace();
      showCircle(m);
      break;
    case 'search':
      showSearch(m.n);
      break;
    case 'pass':
      addPass(m.line);
      break;
    case 'passes':
      times.passes = m.milliseconds;
      showProgress('Drawing the picture…');
      break;
    case 'picture':
      times.picture = m.milliseconds;
      showPicture(m.svg);
      break;
    case 'done': {
      let text = 'Done in ' + seconds(m.milliseconds) + ': circle ' + seconds(times.circle);
      if (times.passes !== undefined) {
        text += ', the pass table ' + seconds(times.passes) + ', the picture ' + seconds(times.picture);
      }
      finish(text + '.', 'done');
      break;
    }
    case 'failed':
      finish('The page failed: ' + m.text, 'done');
      break;
  }
}

// ready: the worker has its module; runWhenReady: a file came before it had.
function startWorker() {
  worker = new Worker('worker.js');
  worker.ready = false;
  worker.runWhenReady = false;
  worker.onmessage = onMessage;
}

// Ends the run's worker. While circle runs, it has no status to show; once circle has
// ended, its result stands and only the pass table or the picture is left unmade.
function stop() {
  if (!running) return;
  worker.terminate();
  startWorker();
  $('run').disabled = true;
  const after = seconds(performance.now() - runStart);
  if (!circleEnded) {
    showOutcome(true, 'Stopped.', '', 'none: circle was stopped before it ended, so it has no exit status.');
    $('out-text').textContent = 'none';
    $('answer-note').textContent = 'circle was stopped before it wrote circle.out.';
    $('message').textContent = 'none';
    finish('Stopped after ' + after + ': circle was stopped and has no status.', 'stopped');
    return;
  }
  $('search-note').textContent += ' Stopped while the pass table and the picture were being made: circle\u2019s result above stands.';
  finish('Stopped after ' + after + ': circle ended with ' + $('status').textContent +
    '; the pass table and the picture were stopped.', 'stopped');
}

function sourceBytes() {
  if (droppedFile !== null) return droppedFile;
  return new TextEncoder().encode($('input').value);
}

function clearResults() {
  traceBytes = [];
  passCount = 0;
  circleEnded = false;
  for (const key of Object.keys(times)) delete times[key];
  $('passes').tBodies[0].replaceChildren();
  forgetPicture();
  $('result-line').textContent = '';
  $('results').hidden = false;
  $('search').hidden = true;
  showOutcome(false, '', 'running', '');
  $('in-read').textContent = '';
  $('message').textContent = '';
  $('message').dataset.hex = '';
  $('search-note').textContent = '';
  $('answer-note').textContent = '';
  $('out-text').textContent = '…';
  $('out-hex').textContent = '';
  $('out-bytes-row').hidden = true;
  showTrace();
}

function run() {
  if (running || !worker.ready) return;
  running = true;
  runSource = currentSource();
  markStale();
  $('run').disabled = true;
  $('stop').disabled = false;
  document.body.dataset.state = 'running';
  clearResults();
  const address = new URL(location.href);
  if (droppedFile === null) address.searchParams.set('n', $('input').value);
  else address.searchParams.delete('n');
  history.replaceState(null, '', address);
  runStart = performance.now();
  showProgress('circle: running');
  worker.postMessage({ source: sourceBytes() });
}

// A file dropped or chosen runs at once, after any run under way is stopped.
function useFile(file) {
  droppedFile = file;
  $('file-name').textContent = 'circle.in is ' + file.name + ' (' + byteCount(file.size) + ').';
  if (running) stop();
  if (worker.ready) {
    run();
    return;
  }
  worker.runWhenReady = true;
  showProgress('circle.in is ' + file.name + ': it runs as soon as the page is ready.');
  markStale();
}

function useBox() {
  droppedFile = null;
  $('file-name').textContent = '';
  $('file').value = '';
  markStale();
}

const initial = new URLSearchParams(location.search).get('n');
if (initial !== null) $('input').value = initial;
startWorker();
$('input').addEventListener('input', useBox);
$('run').addEventListener('click', run);
$('stop').addEventListener('click', stop);
$('file').addEventListener('change', () => {
  if ($('file').files.length > 0) useFile($('file').files[0]);
});
const drop = $('drop');
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  if (event.dataTransfer.files.length > 0) useFile(event.dataTransfer.files[0]);
});
