// The page: circle.in from the box (or a dropped file), a run in worker.js, and what the
// run gave, shown as it comes. The box's text is kept in the address (?n=5), so a result
// can be linked, and a page opened with one runs it at once.
'use strict';

const kPasses = 20;
const kLineFeed = 0x0a;

const $ = (id) => document.getElementById(id);
const worker = new Worker('worker.js');
let droppedFile = null;
let running = false;
let traceBytes = [];
let passCount = 0;
let runStart = 0;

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
}

function byteCount(count) {
  return count + (count === 1 ? ' byte' : ' bytes');
}

function showCircle(result) {
  $('status').textContent = String(result.status);
  $('in-read').textContent = byteCount(result.inputSize) + ', of which circle read ' + byteCount(result.inputRead);
  const message = latin1(result.message).replace(/\r\n$/, '');
  $('message').textContent = message === '' ? 'none' : message;
  $('message').dataset.hex = hex(result.message);
  if (result.output === null) {
    $('out-text').textContent = 'not written';
    $('out-hex').textContent = '';
  } else {
    $('out-text').textContent = latin1(result.output).replace(/\r\n$/, '');
    $('out-hex').textContent = hex(result.output);
  }
  $('search').hidden = result.status !== 0;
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

function showPicture(svg) {
  const image = document.createElement('img');
  image.alt = 'The radius search as a picture';
  image.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  $('picture').replaceChildren(image);
}

function finish(text) {
  running = false;
  $('run').disabled = false;
  showProgress(text);
  document.body.dataset.state = 'done';
}

const times = {};
worker.onmessage = (event) => {
  const m = event.data;
  switch (m.kind) {
    case 'ready':
      $('run').disabled = false;
      showProgress('Ready.');
      if (new URLSearchParams(location.search).has('n')) run();
      break;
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
      $('search-note').textContent = 'The search for n = ' + m.n + ', as circle-trace ' + m.n + ' shows it.';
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
      finish(text + '.');
      break;
    }
    case 'failed':
      finish('The page failed: ' + m.text);
      break;
  }
};

function sourceBytes() {
  if (droppedFile !== null) return droppedFile;
  return new TextEncoder().encode($('input').value);
}

function run() {
  if (running) return;
  running = true;
  $('run').disabled = true;
  document.body.dataset.state = 'running';
  traceBytes = [];
  passCount = 0;
  for (const key of Object.keys(times)) delete times[key];
  $('passes').tBodies[0].replaceChildren();
  $('picture').replaceChildren();
  $('result-line').textContent = '';
  $('results').hidden = false;
  $('search').hidden = true;
  $('status').textContent = 'running';
  $('in-read').textContent = '';
  $('message').textContent = '';
  $('message').dataset.hex = '';
  $('search-note').textContent = '';
  $('out-text').textContent = '';
  $('out-hex').textContent = '';
  showTrace();
  const address = new URL(location.href);
  if (droppedFile === null) address.searchParams.set('n', $('input').value);
  else address.searchParams.delete('n');
  history.replaceState(null, '', address);
  runStart = performance.now();
  showProgress('circle: running');
  worker.postMessage({ source: sourceBytes() });
}

function useFile(file) {
  droppedFile = file;
  $('file-name').textContent = 'circle.in is ' + file.name + ' (' + byteCount(file.size) + ').';
}

function useBox() {
  droppedFile = null;
  $('file-name').textContent = '';
  $('file').value = '';
}

const initial = new URLSearchParams(location.search).get('n');
if (initial !== null) $('input').value = initial;
$('input').addEventListener('input', useBox);
$('run').addEventListener('click', run);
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
