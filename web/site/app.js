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

// --- The maze's choices -------------------------------------------------------

// The sizes, views and levels the book offers, from the page module
// (window.tamblo.choices): the limits and the levels are the library's own.
const choices = () => window.tamblo.choices;

const isProgramScene = (scene) => scene.columns === choices().program.columns &&
    scene.rows === choices().program.rows && scene.elevation === choices().program.elevation;

// The level whose maze and view these are, or undefined.
function levelOf(scene) {
  return choices().levels.find((level) => level.columns === scene.columns &&
      level.rows === scene.rows && level.elevation === scene.elevation);
}

// A whole number as the book reads one: digits, perhaps after a minus.
const wholeNumber = (text) => (/^-?[0-9]+$/.test(text) ? Number(text) : null);

function sizeLimits() {
  const {smallest, largest} = choices();
  return `${smallest.columns} to ${largest.columns} columns and ` +
         `${smallest.rows} to ${largest.rows} rows`;
}

const elevationLimits = () =>
  `whole degrees from ${choices().lowestElevation} to ${choices().highestElevation}`;

// Whether `count` of a maze's columns or rows (`what`) can be drawn.
const isCount = (count, what) =>
  count !== null && count >= choices().smallest[what] && count <= choices().largest[what];

// What is wrong with the text of a maze's columns or rows (`what`), or null.
function countProblem(text, what) {
  const count = wholeNumber(text);
  if (count === null) return `The ${what} need a whole number: a maze has ${sizeLimits()}.`;
  if (!isCount(count, what)) {
    return `A maze cannot have ${count} ${what}: it has ${sizeLimits()}.`;
  }
  return null;
}

function elevationProblem(text) {
  const degrees = wholeNumber(text);
  const {lowestElevation, highestElevation} = choices();
  if (degrees === null) return `The view needs a number of degrees: give ${elevationLimits()}.`;
  if (degrees < lowestElevation || degrees > highestElevation) {
    return `The view cannot be ${degrees} degrees up: give ${elevationLimits()}.`;
  }
  return null;
}

// "easy, medium or hard"
function levelNames() {
  const names = choices().levels.map((level) => level.name);
  return `${names.slice(0, -1).join(', ')} or ${names.at(-1)}`;
}

// "12 x 9 cells seen from 60 degrees"
const sceneText = (scene) =>
  `${scene.columns} x ${scene.rows} cells seen from ${scene.elevation} degrees`;

// --- State and the address ---------------------------------------------------

// The choices a page is drawn with. The address names them as the book's
// options do (?seed=abc&level=easy, &size=12x9, &elevation=60, &view=plan)
// and the toggles as &answer=1 and &marks=1; a choice at its default is left
// out, so the program's page is ?seed=abc alone. The maze is the program's
// until the address is read.
const state = {
  seed: new Uint8Array(),
  columns: 32,
  rows: 24,
  elevation: 30,
  answer: false,
  plan: false,
  marks: false,
};

// The address's parts by their names.
function addressParts() {
  const found = {};
  for (const part of location.search.replace(/^\?/, '').split('&')) {
    if (part === '') continue;
    const equals = part.indexOf('=');
    const key = equals < 0 ? part : part.slice(0, equals);
    found[key] = equals < 0 ? '' : part.slice(equals + 1);
  }
  return found;
}

// The maze's choices of the address: a level, then a size and an elevation
// in place of the level's, as the book takes --level, --size and
// --elevation. A value the book would refuse leaves the level's (or the
// program's) and a message that says what was wrong.
function readScene(found, problems) {
  let base = choices().program;
  const text = (key) => {
    try {
      return decodeURIComponent(found[key].replace(/\+/g, ' '));
    } catch {
      return found[key];
    }
  };
  if ('level' in found) {
    const level = choices().levels.find((l) => l.name === text('level').toLowerCase());
    if (level) base = level;
    else problems.push(`The address's level "${text('level')}" is not one of the book's: give ` +
                       `${levelNames()}.`);
  }
  Object.assign(state, {columns: base.columns, rows: base.rows, elevation: base.elevation});
  if ('size' in found) {
    const [columns, rows, extra] = text('size').split(/[xX]/).map(wholeNumber);
    if (rows === undefined || extra !== undefined || columns === null || rows === null) {
      problems.push(`The address's size "${text('size')}" is not COLUMNSxROWS, as in size=12x9.`);
    } else if (!isCount(columns, 'columns') || !isCount(rows, 'rows')) {
      problems.push(`The address's size "${text('size')}" cannot be drawn: a maze has ` +
                    `${sizeLimits()}.`);
    } else {
      Object.assign(state, {columns, rows});
    }
  }
  if ('elevation' in found) {
    if (elevationProblem(text('elevation'))) {
      problems.push(`The address's elevation "${text('elevation')}" cannot be drawn: give ` +
                    `${elevationLimits()}.`);
    } else {
      state.elevation = Number(text('elevation'));
    }
  }
}

// Reads the address into the state: whether it names a seed, and what it
// asks for that cannot be drawn.
function readAddress() {
  const found = addressParts();
  const problems = [];
  if ('seed' in found) state.seed = seedFromAddress(found.seed);
  readScene(found, problems);
  state.answer = found.answer === '1';
  state.plan = found.view === 'plan';
  if ('view' in found && !['plan', '3d'].includes(found.view)) {
    problems.push(`The address's view "${found.view}" is not one of the page's: give 3d or plan.`);
  }
  state.marks = found.marks === '1';
  return {named: 'seed' in found, problems};
}

function addressOfState() {
  const parts = [`seed=${seedToAddress(state.seed)}`];
  const level = levelOf(state);
  const program = choices().program;
  if (level && !isProgramScene(level)) {
    parts.push(`level=${level.name}`);
  } else if (!level) {
    if (state.columns !== program.columns || state.rows !== program.rows) {
      parts.push(`size=${state.columns}x${state.rows}`);
    }
    if (state.elevation !== program.elevation) parts.push(`elevation=${state.elevation}`);
  }
  if (state.answer) parts.push('answer=1');
  if (state.plan) parts.push('view=plan');
  if (state.marks) parts.push('marks=1');
  return '?' + parts.join('&');
}

// A new maze (another seed, size or view) is a new entry of the history; a
// toggle changes the one shown.
function writeAddress(newMaze) {
  const address = addressOfState();
  if (address === location.search) return;
  if (newMaze) history.pushState(null, '', address);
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

// --- The maze controls -------------------------------------------------------

// The level list, and the limits of the size and the view, from the book's.
function fillMazeControls() {
  const select = $('level');
  for (const level of choices().levels) {
    select.add(new Option(`${level.name}: ${level.columns} x ${level.rows}, ` +
                          `${level.elevation} degrees`, level.name));
  }
  // Shown when the size and the view are no level's; not to be chosen.
  const other = new Option('another size or view', '');
  other.disabled = true;
  select.add(other);
  const {smallest, largest, lowestElevation, highestElevation} = choices();
  const limits = {columns: [smallest.columns, largest.columns], rows: [smallest.rows, largest.rows],
                  elevation: [lowestElevation, highestElevation]};
  for (const [id, [low, high]] of Object.entries(limits)) {
    $(id).min = low;
    $(id).max = high;
  }
}

function showMazeNote(problems) {
  $('maze-note').textContent = problems.join(' ');
  $('maze-note').classList.toggle('warning', problems.length > 0);
}

// The set's puzzles are set afresh whenever the page's maze or view
// changes: the plan where the plan is shown, else the level's (easy's both),
// else the picture; the box then chooses otherwise for the set alone.
function followSetPuzzles() {
  $('set-puzzles').value = state.plan ? 'plan' : levelOf(state)?.puzzles ?? '3d';
}

function showMaze() {
  $('level').value = levelOf(state)?.name ?? '';
  for (const id of ['columns', 'rows', 'elevation']) {
    $(id).value = String(state[id]);
    $(id).setAttribute('aria-invalid', 'false');
  }
}

// The size and the view of the boxes, drawn once all three can be; each
// box that cannot is marked and the note says why.
function applyMaze() {
  const problemOf = {
    columns: (text) => countProblem(text, 'columns'),
    rows: (text) => countProblem(text, 'rows'),
    elevation: elevationProblem,
  };
  const problems = [];
  const scene = {};
  for (const [id, problem] of Object.entries(problemOf)) {
    const box = $(id);
    const text = box.validity.badInput ? '' : box.value.trim();
    const found = problem(text);
    box.setAttribute('aria-invalid', String(found !== null));
    if (found) problems.push(found);
    else scene[id] = Number(text);
  }
  showMazeNote(problems);
  if (problems.length > 0) return;
  $('level').value = levelOf(scene)?.name ?? '';
  if (['columns', 'rows', 'elevation'].every((id) => scene[id] === state[id])) return;
  Object.assign(state, scene);
  followSetPuzzles();
  drawState(true);
}

function chooseLevel() {
  const level = choices().levels.find((l) => l.name === $('level').value);
  if (!level) return;
  for (const id of ['columns', 'rows', 'elevation']) $(id).value = String(level[id]);
  applyMaze();
}

// --- Drawing -----------------------------------------------------------------

let shown = null;  // the page on the screen: {pcl, sha256, dots, reduced, factor, words, ...options}
let drawing = null;
let zoomed = false;

// The page module's options for the state.
function pageOptions() {
  return {seed: state.seed, columns: state.columns, rows: state.rows, elevation: state.elevation,
          answer: state.answer, plan: state.plan, doors: state.marks};
}

// The options of the page shown, with `changes`.
function shownOptions(changes = {}) {
  const {seed, columns, rows, elevation, answer, plan, doors} = shown;
  return {seed, columns, rows, elevation, answer, plan, doors, ...changes};
}

// Whether these are the options of the program's own page, TAMBLO.LST.
const isProgramPage = (options) =>
  isProgramScene(options) && !options.plan && !options.answer && !options.doors;

// The words beside Start's and Finish's arrows, set as the book sets them,
// 64 dots high, in its face where the browser has it; the canvas draws
// them over the picture for the screen and the print (the files have no
// words, as tamblo-book --layout=program --no-labels writes them). The
// module places each by its ink's box, as the book places its words.
const kTextDots = 64;
const kTextFace = '"DejaVu Sans", sans-serif';
let doorWords = null;  // {start, finish}: {text, left, top, width, height}, in page dots

function measureDoorWords() {
  const context = document.createElement('canvas').getContext('2d');
  context.font = `${kTextDots}px ${kTextFace}`;
  const inkOf = (text) => {
    const ink = context.measureText(text);
    const left = Math.floor(-ink.actualBoundingBoxLeft);
    const top = Math.floor(-ink.actualBoundingBoxAscent);
    return {text, left, top, width: Math.ceil(ink.actualBoundingBoxRight) - left,
            height: Math.ceil(ink.actualBoundingBoxDescent) - top};
  };
  doorWords = {start: inkOf('Start'), finish: inkOf('Finish')};
}

// Sets `text` on `context` with its ink's top left at page dot (column,
// row), `dot` pixels a dot; `ink` is where the text's ink lies from its
// origin, in dots.
function setText(context, dot, text, column, row, ink = {left: 0, top: 0}) {
  context.fillStyle = '#000';
  context.font = `${kTextDots * dot}px ${kTextFace}`;
  context.textBaseline = 'alphabetic';
  context.fillText(text, (column - ink.left) * dot, (row - ink.top) * dot);
}

function setDoorWords(context, dot) {
  if (!shown.doors) return;
  for (const [mark, place] of Object.entries(shown.words)) {
    const ink = doorWords[mark];
    setText(context, dot, ink.text, place.column, place.row, ink);
  }
}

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

async function drawState(newMaze, asked = performance.now()) {
  const options = pageOptions();
  const {factor} = fittedSize();
  const request = ask({type: 'draw', options, factor, words: doorWords});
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
  writeAddress(newMaze);
  showPage();
  // Shown once the next frame, which holds the drawing, has been painted: a
  // task queued from the frame's callback runs right after its paint. The
  // time from the request is measured for the benchmark, with the module's
  // own share.
  requestAnimationFrame(() => setTimeout(() => {
    performance.measure('tamblo:shown', {start: asked, end: performance.now()});
    performance.measure('tamblo:drawn', {start: 0, duration: page.drawMs});
  }, 0));
  // The digest of the page the PCL button saves, when that is the one shown.
  const file = isProgramPage(options) ? 'TAMBLO.LST' : 'the PCL page';
  $('digest').textContent = options.answer || options.doors || page.sha256 === null ? ''
      : `SHA-256 of ${file}: ${page.sha256}`;
  document.body.dataset.sha256 = page.sha256 ?? '';
  document.body.dataset.drawn = String(Number(document.body.dataset.drawn || 0) + 1);
  prepareSheet();
}

// --- The printed sheet -------------------------------------------------------

// The sheet is drawn as soon as the page is, so that the browser's own print
// command finds it ready: the picture laid out for the paper as the book
// lays out its pages, placed on the sheet by the layout's own numbers, with
// Start's and Finish's words where the page shows them.
let sheetOf = null;  // the choices the printed sheet was drawn for
let sheetDrawing = null;

function sheetChoices() {
  const words = doorWords ?? {start: {width: 0, height: 0}, finish: {width: 0, height: 0}};
  return {...pageOptions(), paper: $('paper').value,
          startWidth: words.start.width, startHeight: words.start.height,
          finishWidth: words.finish.width, finishHeight: words.finish.height};
}

const sameSheet = (one, other) => other !== null && Object.keys(one).every((key) =>
  key === 'seed' ? seedToAddress(one.seed) === seedToAddress(other.seed) : one[key] === other[key]);

// The sheet's size for the print: the style sheet's @page rule.
function setPageSize(paper) {
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      if (rule instanceof CSSPageRule) {
        rule.style.setProperty('size', paper === 'a4' ? 'A4 landscape' : 'letter landscape');
      }
    }
  }
}

async function prepareSheet() {
  const options = sheetChoices();
  if (sameSheet(options, sheetOf)) return;
  const request = ask({type: 'sheet', options});
  sheetDrawing = request;
  let sheet;
  try {
    sheet = await request;
  } catch (failure) {
    showFailure('The sheet to print could not be drawn: ' + failure.message);
    return;
  }
  if (sheetDrawing !== request) return;
  const canvas = $('printed');
  canvas.width = sheet.width;
  canvas.height = sheet.height;
  const context = canvas.getContext('2d');
  paintDots(context, sheet.width, sheet.height, sheet.rowBytes, sheet.dots);
  if (options.doors) {
    for (const [mark, place] of Object.entries(sheet.words)) {
      const ink = doorWords[mark];
      setText(context, 1, ink.text, place.column, place.row, ink);
    }
  }
  // The browser places boxes on whole pixels of 1/96 in: the picture's
  // corner goes to the next, which the layout keeps room for.
  const inches = (dots) => `${dots / kDotsPerInch}in`;
  const pixels96 = (dots) => `${Math.ceil(dots * 96 / kDotsPerInch)}px`;
  Object.assign(canvas.style, {left: pixels96(sheet.left), top: pixels96(sheet.top),
                               width: inches(sheet.width), height: inches(sheet.height)});
  setPageSize(options.paper);
  sheetOf = options;
  document.body.dataset.sheet = String(Number(document.body.dataset.sheet || 0) + 1);
}

// The label as the book's, without the page's number: "Maze · seed "abc" ·
// 12 x 9 · 60°", the size and the view where they are not the program's.
function labelOf(page) {
  const kind = page.plan ? (page.answer ? 'Plan answer' : 'Plan maze')
      : page.answer ? 'Answer' : 'Maze';
  const {program} = choices();
  let label = `${kind} · seed ${quotedSeed(page.seed)}`;
  if (page.columns !== program.columns || page.rows !== program.rows) {
    label += ` · ${page.columns} x ${page.rows}`;
  }
  if (page.elevation !== program.elevation) label += ` · ${page.elevation}°`;
  return label;
}

// The fitted view: the whole page in the window, with the page's label in
// its top margin where the book prints it (on the screen only: the files
// and the print have none), and Start's and Finish's words when asked.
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
  setText(context, dot, labelOf(shown), kLabelLeft, kLabelBaseline);
  setDoorWords(context, dot);
}

// The label's place in the book: its text's origin, in page dots.
const kLabelLeft = 150;
const kLabelBaseline = 110;

// The page dot for dot, for the 1:1 view: drawn only when it is asked for,
// since most pages are only looked at whole.
let dotsOf = null;

// Dots in rows of rowBytes bytes, the leftmost dot of a byte its top bit, a
// set bit black, painted black on white: the first `width` of each row.
function paintDots(context, width, height, rowBytes, dots) {
  const image = context.createImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  pixels.fill(0xffffffff);
  for (let y = 0; y < height; y++) {
    for (let n = 0; n < rowBytes; n++) {
      const byte = dots[y * rowBytes + n];
      if (byte === 0) continue;
      for (let bit = 0; bit < 8; bit++) {
        const x = n * 8 + bit;
        if (x < width && (byte & (0x80 >> bit))) pixels[y * width + x] = 0xff000000;
      }
    }
  }
  context.putImageData(image, 0, 0);
}

function drawDots() {
  if (!shown || dotsOf === shown) return;
  const canvas = $('dots');
  const context = canvas.getContext('2d');
  paintDots(context, kDotsAcross, kDotsDown, kDotsAcross / 8, shown.dots);
  setDoorWords(context, 1);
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

// The files are the book's pages without labels, exactly as tamblo-book
// --layout=program --no-labels writes them for the size and view shown: no
// label, no Start and Finish.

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

// "tamblo-abc", then the size and the view where they are not the
// program's, and the kind of page: "tamblo-abc-12x9-60deg-plan-answer".
function fileStem(options) {
  const {program} = choices();
  const safe = Array.from(options.seed, (b) => /[A-Za-z0-9]/.test(String.fromCharCode(b))
      ? String.fromCharCode(b) : '_').join('');
  let stem = `tamblo-${safe || 'empty'}`;
  if (options.columns !== program.columns || options.rows !== program.rows) {
    stem += `-${options.columns}x${options.rows}`;
  }
  if (options.elevation !== program.elevation) stem += `-${options.elevation}deg`;
  return stem + (options.plan ? '-plan' : '') + (options.answer ? '-answer' : '');
}

// The puzzle of the page shown, to print: with the program's maze and view,
// the program's own file of the seed, TAMBLO.LST.
async function savePcl() {
  if (!shown) return;
  const options = shownOptions({answer: false, doors: false});
  try {
    const {pcl} = shown.answer || shown.doors ? await ask({type: 'pcl', options}) : shown;
    save(pcl, isProgramPage(options) ? 'TAMBLO.LST' : `${fileStem(options)}.lst`,
         'application/vnd.hp-pcl');
  } catch (failure) {
    showFailure('The PCL page could not be made: ' + failure.message);
  }
}

// The page shown, answer and all, without Start and Finish.
async function savePng() {
  if (!shown) return;
  const options = shownOptions({doors: false});
  try {
    const {png} = await ask({type: 'png', options});
    save(png, `${fileStem(options)}.png`, 'image/png');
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

// The book's set of the seeds listed, with the size and view shown.
async function saveSet(event) {
  event.preventDefault();
  const seeds = await setSeeds();
  if (seeds.length === 0) {
    showFailure('The set has no seeds: write one a line.');
    return;
  }
  const {columns, rows, elevation} = shown ?? state;
  try {
    const {pcl} = await ask({type: 'set', seeds, options: {
      columns, rows, elevation, puzzles: $('set-puzzles').value,
      answers: $('set-answers').checked, plans: $('set-plans').checked,
      interleaved: $('set-interleaved').checked}});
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
  $('level').addEventListener('change', chooseLevel);
  $('maze-form').addEventListener('submit', (event) => {
    event.preventDefault();
    applyMaze();
  });
  for (const id of ['columns', 'rows', 'elevation']) $(id).addEventListener('change', applyMaze);
  for (const toggle of ['answer', 'plan', 'marks']) {
    $(toggle).addEventListener('change', () => {
      state[toggle] = $(toggle).checked;
      if (toggle === 'plan') followSetPuzzles();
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
  $('print').addEventListener('click', async () => {
    await prepareSheet();
    window.print();
  });
  $('paper').addEventListener('change', prepareSheet);
  $('set-form').addEventListener('submit', saveSet);
  window.addEventListener('resize', () => shown && drawFitted());
  window.addEventListener('popstate', () => {
    syncControls(readAddress().problems);
    drawState(false);
  });
}

// The controls as the state has them, and what the address asked for that
// could not be drawn.
function syncControls(problems) {
  showBoxSeed();
  showMaze();
  if (problems.length > 0) problems.push(`The page shows ${sceneText(state)}.`);
  showMazeNote(problems);
  $('answer').checked = state.answer;
  $('plan').checked = state.plan;
  $('marks').checked = state.marks;
  followSetPuzzles();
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
  fillMazeControls();
  measureDoorWords();
  const {named, problems} = readAddress();
  if (!named) state.seed = utf8.encode('abc');
  syncControls(problems);
  $('set-seeds').value = seedAsText(state.seed) ?? '';
  wire();
  await drawState(false);
  $('seed').focus();
}

start();
