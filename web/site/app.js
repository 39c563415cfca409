// The page: the seed box, the picture, the toggles, the downloads. It only
// asks and shows: the drawing, the line rules and the files are the page
// module's, which the worker (worker.js) runs.
'use strict';

const kDotsAcross = 3296;
const kDotsDown = 2550;
const kDotsPerInch = 300;

const $ = (id) => document.getElementById(id);

// --- Messages ----------------------------------------------------------------

function showFailure(text) {
  const message = $('message');
  message.textContent = text;
  message.classList.add('failure');
}

function clearFailure() {
  $('message').textContent = '';
}

// --- Seeds as bytes ----------------------------------------------------------

// A seed is bytes, as the program reads them: the box's text as UTF-8, and
// in the address each byte outside letters and digits as %XX, so that a
// seed cut in the middle of a character still comes back exactly.
const utf8 = new TextEncoder();

function seedToAddress(bytes) {
  return Array.from(bytes, (b) =>
      /[A-Za-z0-9._~-]/.test(String.fromCharCode(b)) ? String.fromCharCode(b)
          : '%' + b.toString(16).toUpperCase().padStart(2, '0')).join('');
}

function seedFromAddress(text) {
  const bytes = [];
  for (let n = 0; n < text.length; n++) {
    const hex = text.slice(n + 1, n + 3);
    if (text[n] === '%' && /^[0-9A-Fa-f]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      n += 2;
    } else if (text[n] === '+') {
      bytes.push(0x20);
    } else {
      bytes.push(...utf8.encode(text[n]));
    }
  }
  return new Uint8Array(bytes);
}

// The seed quoted for showing, as the book's labels quote it: a quote or a
// backslash escaped, every byte outside printable ASCII as \xNN, so that
// spaces, the empty seed and stray bytes all show.
function quotedSeed(bytes) {
  let text = '"';
  for (const b of bytes) {
    if (b === 0x22 || b === 0x5c) text += '\\' + String.fromCharCode(b);
    else if (b >= 0x20 && b < 0x7f) text += String.fromCharCode(b);
    else text += '\\x' + b.toString(16).toUpperCase().padStart(2, '0');
  }
  return text + '"';
}

// The seed as the box should show it: its text when its bytes are UTF-8,
// nothing when they are not (the address keeps them).
function seedAsText(bytes) {
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch {
    return null;
  }
}

// --- The worker --------------------------------------------------------------

let worker = null;
let nextId = 1;
const waiting = new Map();

function ask(request, transfer = []) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, {resolve, reject});
    worker.postMessage({id, ...request}, transfer);
  });
}

function startWorker() {
  worker = new Worker('worker.js');
  worker.onmessage = (event) => {
    const {id, error, ...answer} = event.data;
    const pending = waiting.get(id);
    waiting.delete(id);
    if (error !== undefined) pending.reject(new Error(error));
    else pending.resolve(answer);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    showFailure('The drawing could not start: ' + (event.message || 'its script did not load') +
                '. Reload the page to try again.');
    for (const pending of waiting.values()) pending.reject(new Error('no worker'));
    waiting.clear();
  };
}

// --- State and the address ---------------------------------------------------

// The choices a page is drawn with. Each is named in the address as it is
// here; new ones (size, level, elevation, the doors' marks) join the list
// with the value that gives today's page.
const state = {
  seed: new Uint8Array(),
  answer: false,
  plan: false,
};

const addressFields = [
  {name: 'seed', read: seedFromAddress, write: seedToAddress, always: true},
  {name: 'answer', read: (v) => v === '1', write: (v) => (v ? '1' : null)},
  {name: 'plan', key: 'view', read: (v) => v === 'plan', write: (v) => (v ? 'plan' : null)},
];

function readAddress() {
  state.answer = false;
  state.plan = false;
  const query = location.search.replace(/^\?/, '');
  const found = {};
  for (const part of query.split('&')) {
    if (part === '') continue;
    const equals = part.indexOf('=');
    const key = equals < 0 ? part : part.slice(0, equals);
    found[key] = equals < 0 ? '' : part.slice(equals + 1);
  }
  for (const field of addressFields) {
    const key = field.key || field.name;
    if (key in found) state[field.name] = field.read(found[key]);
  }
  return 'seed' in found;
}

function addressOfState() {
  const parts = [];
  for (const field of addressFields) {
    const value = field.write(state[field.name]);
    if (value !== null) parts.push(`${field.key || field.name}=${value}`);
  }
  return '?' + parts.join('&');
}

function writeAddress(newSeed) {
  const address = addressOfState();
  if (address === location.search) return;
  if (newSeed) history.pushState(null, '', address);
  else history.replaceState(null, '', address);
}

// --- The seed box ------------------------------------------------------------

// Set while the box shows a seed from the address whose bytes are not text:
// Enter draws those bytes until the box is edited.
let boxHoldsAddressSeed = false;

async function seedOfBox() {
  if (boxHoldsAddressSeed) return {seed: state.seed, cut: false};
  return ask({type: 'take', line: utf8.encode($('seed').value)});
}

async function describeSeed() {
  const {seed, cut} = await seedOfBox();
  const length = window.tamblo.seedLength;
  $('seed-note').textContent = cut
      ? `Only the first ${length} characters count: the seed is ${quotedSeed(seed)}.`
      : `The seed is ${quotedSeed(seed)}.`;
  $('seed-note').classList.toggle('warning', cut);
}

// --- Drawing -----------------------------------------------------------------

let shown = null;  // the page on the screen: {pcl, sha256, dots, reduced, factor, seed, answer, plan}
let drawing = null;
let zoomed = false;

// The fitted view's size on the screen, in device pixels, and the whole
// factor the worker makes the page smaller by for it: the largest that
// leaves the screen to stretch it by no more than a quarter, which blurs
// it less than the time a larger image takes shows.
function fittedSize() {
  const box = $('sheet').getBoundingClientRect();
  const cssWidth = Math.max(1, Math.min(box.width, (window.innerHeight - box.top - 8) *
                                        kDotsAcross / kDotsDown));
  const scale = window.devicePixelRatio || 1;
  const width = Math.round(cssWidth * scale);
  const factor = [8, 4, 2, 1].find((f) => 1.25 * kDotsAcross / f >= width) ?? 1;
  return {cssWidth, width, height: Math.round(width * kDotsDown / kDotsAcross), factor};
}

async function drawState(newSeed, asked = performance.now()) {
  const options = {seed: state.seed, answer: state.answer, plan: state.plan};
  const {factor} = fittedSize();
  const request = ask({type: 'draw', options, factor});
  drawing = request;
  let page;
  try {
    page = await request;
  } catch (failure) {
    showFailure('The page could not be drawn: ' + failure.message);
    return;
  }
  if (drawing !== request) return;  // a newer page is on its way
  clearFailure();
  if (shown) shown.reduced.close();
  shown = {...page, ...options, factor};
  writeAddress(newSeed);
  showPage();
  // Shown once the next frame, which holds the drawing, has been painted: a
  // task queued from the frame's callback runs right after its paint. The
  // time from the request is measured for the benchmark, with the module's
  // own share.
  requestAnimationFrame(() => setTimeout(() => {
    performance.measure('tamblo:shown', {start: asked, end: performance.now()});
    performance.measure('tamblo:drawn', {start: 0, duration: page.drawMs});
  }, 0));
  $('digest').textContent = state.plan || state.answer || page.sha256 === null ? ''
      : `SHA-256 of TAMBLO.LST: ${page.sha256}`;
  document.body.dataset.sha256 = page.sha256 ?? '';
  document.body.dataset.drawn = String(Number(document.body.dataset.drawn || 0) + 1);
}

function labelOf(page) {
  const kind = page.plan ? 'Plan' : page.answer ? 'Answer' : 'Maze';
  return `${kind} · seed ${quotedSeed(page.seed)}`;
}

// The fitted view: the whole page in the window, with the page's label in
// its top margin where the book prints it (on the screen only: the files
// and the print have none).
async function drawFitted() {
  const size = fittedSize();
  if (size.factor !== shown.factor) {
    const page = shown;
    const {reduced} = await ask({type: 'reduce', factor: size.factor});
    if (page !== shown) {
      reduced.close();
      return;
    }
    shown.reduced.close();
    Object.assign(shown, {reduced, factor: size.factor});
  }
  const canvas = $('fitted');
  canvas.style.width = `${size.cssWidth}px`;
  canvas.style.height = `${size.cssWidth * kDotsDown / kDotsAcross}px`;
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(shown.reduced, 0, 0, canvas.width, canvas.height);
  const dot = canvas.width / kDotsAcross;
  context.fillStyle = '#000';
  context.font = `${Math.max(10, 48 * dot)}px sans-serif`;
  context.textBaseline = 'top';
  context.fillText(labelOf(shown), 300 * dot, 110 * dot);
}

// The page dot for dot, for the 1:1 view and the printed sheet: drawn only
// when one of them is asked for, since most pages are only looked at whole.
let dotsOf = null;

function drawDots() {
  if (!shown || dotsOf === shown) return;
  const canvas = $('dots');
  const context = canvas.getContext('2d');
  const image = context.createImageData(kDotsAcross, kDotsDown);
  const pixels = new Uint32Array(image.data.buffer);
  const {dots} = shown;
  pixels.fill(0xffffffff);
  for (let n = 0; n < dots.length; n++) {
    const byte = dots[n];
    if (byte === 0) continue;
    for (let bit = 0; bit < 8; bit++) {
      if (byte & (0x80 >> bit)) pixels[n * 8 + bit] = 0xff000000;
    }
  }
  context.putImageData(image, 0, 0);
  const scale = window.devicePixelRatio || 1;
  canvas.style.width = `${kDotsAcross / scale}px`;
  canvas.style.height = `${kDotsDown / scale}px`;
  dotsOf = shown;
}

function showPage() {
  if (!shown) return;
  if (zoomed) drawDots();
  drawFitted();
  $('view').classList.toggle('zoomed', zoomed);
}

// --- Downloads ---------------------------------------------------------------

function save(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function fileStem(page) {
  const suffix = (page.plan ? '-plan' : '') + (page.answer ? '-answer' : '');
  const safe = Array.from(page.seed, (b) => /[A-Za-z0-9]/.test(String.fromCharCode(b))
      ? String.fromCharCode(b) : '_').join('');
  return `tamblo-${safe || 'empty'}${suffix}`;
}

async function savePcl() {
  if (!shown) return;
  // TAMBLO.LST is the program's page of the seed, whatever is shown.
  let pcl = shown.pcl;
  if (shown.answer || shown.plan) {
    pcl = (await ask({type: 'draw', options: {seed: shown.seed, answer: false, plan: false}})).pcl;
    drawing = null;
  }
  save(pcl, 'TAMBLO.LST', 'application/vnd.hp-pcl');
}

async function savePng() {
  if (!shown) return;
  try {
    const {png} = await ask({type: 'png'});
    save(png, `${fileStem(shown)}.png`, 'image/png');
  } catch (failure) {
    showFailure('The PNG could not be made: ' + failure.message);
  }
}

// The lines of the set's box, each taken as the program takes a line; empty
// lines are skipped, as the book skips them in a file of seeds.
async function setSeeds() {
  const lines = $('set-seeds').value.split('\n').filter((line) => line !== '' && line !== '\r');
  const seeds = [];
  for (const line of lines) seeds.push((await ask({type: 'take', line: utf8.encode(line)})).seed);
  return seeds;
}

async function saveSet(event) {
  event.preventDefault();
  const seeds = await setSeeds();
  if (seeds.length === 0) {
    showFailure('The set has no seeds: write one a line.');
    return;
  }
  try {
    const {pcl} = await ask({type: 'set', seeds, answers: $('set-answers').checked,
                             plans: $('set-plans').checked,
                             interleaved: $('set-interleaved').checked});
    clearFailure();
    save(pcl, 'tamblo-set.lst', 'application/vnd.hp-pcl');
  } catch (failure) {
    showFailure('The set could not be drawn: ' + failure.message);
  }
}

// --- Wiring ------------------------------------------------------------------

async function drawBox(event) {
  event.preventDefault();
  const {seed} = await seedOfBox();
  const changed = seedToAddress(seed) !== seedToAddress(state.seed);
  state.seed = seed;
  await drawState(changed, event.timeStamp);
}

function newSeed() {
  // Bytes below the largest multiple of the alphabet's size pick a letter
  // evenly; the rest are drawn again.
  const alphabet = window.tamblo.seedAlphabet;
  const usable = Math.floor(256 / alphabet.length) * alphabet.length;
  let seed = '';
  while (seed.length < window.tamblo.seedLength) {
    for (const byte of crypto.getRandomValues(new Uint8Array(16))) {
      if (byte < usable && seed.length < window.tamblo.seedLength) {
        seed += alphabet[byte % alphabet.length];
      }
    }
  }
  $('seed').value = seed;
  boxHoldsAddressSeed = false;
  $('seed-form').requestSubmit();
}

function showBoxSeed() {
  const text = seedAsText(state.seed);
  boxHoldsAddressSeed = text === null;
  $('seed').value = text === null ? '' : text;
  $('seed').placeholder = text === null ? quotedSeed(state.seed) : '';
}

function wire() {
  $('seed-form').addEventListener('submit', drawBox);
  $('seed').addEventListener('input', () => {
    boxHoldsAddressSeed = false;
    $('seed').placeholder = '';
    describeSeed();
  });
  $('new-seed').addEventListener('click', newSeed);
  for (const toggle of ['answer', 'plan']) {
    $(toggle).addEventListener('change', () => {
      state[toggle] = $(toggle).checked;
      drawState(false);
    });
  }
  $('zoom').addEventListener('click', () => {
    zoomed = !zoomed;
    $('zoom').setAttribute('aria-pressed', String(zoomed));
    showPage();
  });
  $('save-pcl').addEventListener('click', savePcl);
  $('save-png').addEventListener('click', savePng);
  $('print').addEventListener('click', () => {
    drawDots();
    window.print();
  });
  window.addEventListener('beforeprint', drawDots);
  $('set-form').addEventListener('submit', saveSet);
  window.addEventListener('resize', () => shown && drawFitted());
  window.addEventListener('popstate', () => {
    readAddress();
    syncControls();
    drawState(false);
  });
}

function syncControls() {
  showBoxSeed();
  $('answer').checked = state.answer;
  $('plan').checked = state.plan;
  describeSeed();
}

async function start() {
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
    showFailure('This browser cannot draw the maze: the page needs WebAssembly and Web ' +
                'Workers, which every current browser has. Try another browser, or the ' +
                'program itself.');
    document.body.classList.add('unable');
    return;
  }
  startWorker();
  window.tamblo = await ask({type: 'constants'});
  const fromAddress = readAddress();
  if (!fromAddress) state.seed = utf8.encode('abc');
  syncControls();
  $('set-seeds').value = seedAsText(state.seed) ?? '';
  wire();
  await drawState(false);
  $('seed').focus();
}

start();
