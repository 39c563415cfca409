// @ts-check
// The page on the screen and on paper: the fitted view with the page's
// label, the 1:1 view dot for dot, Start's and Finish's words over both, and
// the printed sheet, drawn as soon as the page is so that the browser's own
// print command finds it ready.
import {writeAddress} from './address.js';
import {constants, isProgramPage, pageOptions} from './choices.js';
import {anyElement, canvasOf, clearFailure, contextOf, selectBox, showFailure} from './dom.js';
import {sameSeed} from './seed_bytes.js';
import {ask} from './worker_client.js';

/** @typedef {import('../tamblo_web').PageOptions} PageOptions */
/** @typedef {import('./choices.js').PageChoice} PageChoice */
/** @typedef {import('../tamblo_web').SheetOptions} SheetOptions */
/** @typedef {Omit<SheetOptions, 'seed'> & {seed: Uint8Array}} SheetChoice */
/** @typedef {import('./worker_protocol').Answers} Answers */
/** @typedef {import('./worker_protocol').Corner} Corner */
/** @typedef {import('../tamblo_web').PlacedText} PlacedText */
/**
 * A word's ink: where it lies from the text's origin, and its size, in page
 * dots.
 * @typedef {{text: string, left: number, top: number, width: number, height: number}} WordInk
 */
/**
 * The page on the screen: the worker's drawing, its options, and the
 * factor its reduced image is made smaller by.
 * @typedef {Answers['draw'] & PageChoice & {factor: number}} ShownPage
 */

const pageDots = () => constants().page;

/** @type {ShownPage | null} */
let shown = null;
/** @type {Promise<unknown> | null} */
let drawing = null;
let zoomed = false;

/** The page on the screen, or null before the first is drawn. */
export const shownPage = () => shown;

// The words beside Start's and Finish's arrows, the module's, set as the
// book sets them, in its face where the browser has it; the canvas draws
// them over the picture for the screen and the print (the files have no
// words, as tamblo-book --layout=program --no-labels writes them). The
// module places each by its ink's box, as the book places its words.
const kTextFace = '"DejaVu Sans", sans-serif';
/** @type {{start: WordInk, finish: WordInk} | null} */
let doorWords = null;

export function measureDoorWords() {
  const {start, finish, size} = constants().words;
  const context = contextOf(document.createElement('canvas'));
  context.font = `${size}px ${kTextFace}`;
  /** @param {string} text */
  const inkOf = (text) => {
    const ink = context.measureText(text);
    const left = Math.floor(-ink.actualBoundingBoxLeft);
    const top = Math.floor(-ink.actualBoundingBoxAscent);
    return {text, left, top, width: Math.ceil(ink.actualBoundingBoxRight) - left,
            height: Math.ceil(ink.actualBoundingBoxDescent) - top};
  };
  doorWords = {start: inkOf(start), finish: inkOf(finish)};
}

function measuredWords() {
  if (doorWords === null) throw new Error('the words have not been measured');
  return doorWords;
}

/**
 * Sets `placed` on `context`, `dot` pixels a page dot.
 * @param {CanvasRenderingContext2D} context
 * @param {number} dot
 * @param {PlacedText} placed
 */
function setText(context, dot, {text, left, baseline, size}) {
  context.fillStyle = '#000';
  context.font = `${size * dot}px ${kTextFace}`;
  context.textBaseline = 'alphabetic';
  context.fillText(text, left * dot, baseline * dot);
}

/**
 * Start's and Finish's words at their places, where the page shows them.
 * @param {CanvasRenderingContext2D} context
 * @param {number} dot
 * @param {{start?: Corner, finish?: Corner}} places
 */
function setDoorWords(context, dot, places) {
  const words = measuredWords();
  const {size} = constants().words;
  for (const mark of /** @type {const} */ (['start', 'finish'])) {
    const place = places[mark];
    const ink = words[mark];
    if (place) {
      setText(context, dot, {text: ink.text, left: place.column - ink.left,
                             baseline: place.row - ink.top, size});
    }
  }
}

/**
 * The fitted view's size on the screen, in device pixels, and the whole
 * factor the worker makes the page smaller by for it: the largest that
 * leaves the screen to stretch it by no more than a quarter, which blurs
 * it less than the time a larger image takes shows.
 */
function fittedSize() {
  const {width: across, height: down} = pageDots();
  const box = anyElement('sheet').getBoundingClientRect();
  const cssWidth = Math.max(1, Math.min(box.width, (window.innerHeight - box.top - 8) *
                                        across / down));
  const scale = window.devicePixelRatio || 1;
  const width = Math.round(cssWidth * scale);
  const factor = [8, 4, 2, 1].find((f) => 1.25 * across / f >= width) ?? 1;
  return {cssWidth, width, height: Math.round(width * down / across), factor};
}

// For the tests and the benchmark, the body's data says how many pages and
// sheets were drawn, the address of the page shown once it is on the
// screen, its digest, where its words went, and the paper of the sheet
// ready to print.

function countDrawn() {
  document.body.dataset.drawn = String(Number(document.body.dataset.drawn || 0) + 1);
}

/**
 * @param {PageOptions} options
 * @param {Answers['draw']} page
 */
function showDigest(options, page) {
  const file = isProgramPage(options) ? 'TAMBLO.LST' : 'the PCL page';
  anyElement('digest').textContent = options.answer || options.doors || page.sha256 === null ? ''
      : `SHA-256 of ${file}: ${page.sha256}`;
  document.body.dataset.sha256 = page.sha256 ?? '';
  const words = measuredWords();
  document.body.dataset.words = options.doors ? JSON.stringify({
    start: {...page.words.start, width: words.start.width, height: words.start.height},
    finish: {...page.words.finish, width: words.finish.width, height: words.finish.height},
  }) : '';
}

/**
 * Draws the page of the state and shows it. `newMaze`: whether the address
 * becomes a new entry of the history.
 * @param {boolean} newMaze
 * @param {number} [asked] when the page was asked for
 */
export async function drawState(newMaze, asked = performance.now()) {
  const options = pageOptions();
  const {factor} = fittedSize();
  const request = ask('draw', {options, factor, words: measuredWords()});
  drawing = request;
  /** @type {Answers['draw']} */
  let page;
  try {
    page = await request;
  } catch (failure) {
    showFailure('The page could not be drawn: ' + /** @type {Error} */ (failure).message);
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
  showDigest(options, page);
  document.body.dataset.shown = location.search;
  countDrawn();
  prepareSheet();
}

// --- The printed sheet -------------------------------------------------------

// The sheet: the picture laid out for the paper as the book lays out its
// pages, placed on the sheet by the layout's own numbers, with Start's and
// Finish's words where the page shows them.
/** @type {SheetChoice | null} */
let sheetOf = null;  // the choices the printed sheet was drawn for
/** @type {Promise<unknown> | null} */
let sheetDrawing = null;

/** @returns {SheetChoice} */
function sheetChoices() {
  const words = measuredWords();
  return {...pageOptions(), paper: selectBox('paper').value,
          startWidth: words.start.width, startHeight: words.start.height,
          finishWidth: words.finish.width, finishHeight: words.finish.height};
}

/**
 * @param {SheetChoice} one
 * @param {SheetChoice | null} other
 */
const sameSheet = (one, other) => other !== null &&
  /** @type {(keyof SheetChoice)[]} */ (Object.keys(one)).every((key) =>
    key === 'seed' ? sameSeed(one.seed, other.seed) : one[key] === other[key]);

/**
 * The paper of that name, as the module lists them.
 * @param {string} name
 */
function paperNamed(name) {
  const paper = constants().papers.find((known) => known.name === name);
  if (paper === undefined) throw new Error(`the page offers no paper "${name}"`);
  return paper;
}

/**
 * The sheet's size for the print, in the style sheet's @page rule: the
 * paper's own size in points, in landscape.
 * @param {string} name
 */
function setPageSize(name) {
  const {points} = paperNamed(name);
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      if (rule instanceof CSSPageRule) {
        rule.style.setProperty('size', `${points.width}pt ${points.height}pt`);
      }
    }
  }
}

export async function prepareSheet() {
  const options = sheetChoices();
  if (sameSheet(options, sheetOf)) return;
  const request = ask('sheet', {options});
  sheetDrawing = request;
  /** @type {Answers['sheet']} */
  let sheet;
  try {
    sheet = await request;
  } catch (failure) {
    showFailure('The sheet to print could not be drawn: ' +
                /** @type {Error} */ (failure).message);
    return;
  }
  if (sheetDrawing !== request) return;
  const canvas = canvasOf('printed');
  canvas.width = sheet.width;
  canvas.height = sheet.height;
  const context = contextOf(canvas);
  paintDots(context, sheet.width, sheet.height, sheet.rowBytes, sheet.dots);
  if (options.doors) setDoorWords(context, 1, sheet.words);
  // The browser places boxes on whole pixels of 1/96 in: the picture's
  // corner goes to the next, which the layout keeps room for.
  const {dotsPerInch} = pageDots();
  /** @param {number} dots */
  const inches = (dots) => `${dots / dotsPerInch}in`;
  /** @param {number} dots */
  const pixels96 = (dots) => `${Math.ceil(dots * 96 / dotsPerInch)}px`;
  Object.assign(canvas.style, {left: pixels96(sheet.left), top: pixels96(sheet.top),
                               width: inches(sheet.width), height: inches(sheet.height)});
  setPageSize(options.paper);
  sheetOf = options;
  document.body.dataset.sheet = options.paper;
}

// --- The screen --------------------------------------------------------------

/**
 * The fitted view: the whole page in the window, with the page's label in
 * its top margin where the book prints it (on the screen only: the files
 * and the print have none), and Start's and Finish's words when asked.
 * @param {ShownPage} page
 */
async function drawFitted(page) {
  const size = fittedSize();
  if (size.factor !== page.factor) {
    const {reduced} = await ask('reduce', {factor: size.factor});
    if (page !== shown) {
      reduced.close();
      return;
    }
    page.reduced.close();
    Object.assign(page, {reduced, factor: size.factor});
  }
  const {width: across, height: down} = pageDots();
  const canvas = canvasOf('fitted');
  canvas.style.width = `${size.cssWidth}px`;
  canvas.style.height = `${size.cssWidth * down / across}px`;
  canvas.width = size.width;
  canvas.height = size.height;
  const context = contextOf(canvas);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(page.reduced, 0, 0, canvas.width, canvas.height);
  const dot = canvas.width / across;
  setText(context, dot, page.label);
  if (page.doors) setDoorWords(context, dot, page.words);
}

/** The fitted view again, for the window's new size. */
export function refit() {
  if (shown) drawFitted(shown);
}

/**
 * Dots in rows of rowBytes bytes, the leftmost dot of a byte its top bit, a
 * set bit black, painted black on white: the first `width` of each row.
 * @param {CanvasRenderingContext2D} context
 * @param {number} width
 * @param {number} height
 * @param {number} rowBytes
 * @param {Uint8Array} dots
 */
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

// The page dot for dot, for the 1:1 view: drawn only when it is asked for,
// since most pages are only looked at whole.
/** @type {ShownPage | null} */
let dotsOf = null;

/** @param {ShownPage} page */
function drawDots(page) {
  if (dotsOf === page) return;
  const {width: across, height: down} = pageDots();
  const canvas = canvasOf('dots');
  canvas.width = across;
  canvas.height = down;
  const context = contextOf(canvas);
  paintDots(context, across, down, across / 8, page.dots);
  if (page.doors) setDoorWords(context, 1, page.words);
  const scale = window.devicePixelRatio || 1;
  canvas.style.width = `${across / scale}px`;
  canvas.style.height = `${down / scale}px`;
  dotsOf = page;
}

function showPage() {
  if (!shown) return;
  if (zoomed) drawDots(shown);
  drawFitted(shown);
  anyElement('view').classList.toggle('zoomed', zoomed);
}

/** The 1:1 view in place of the fitted one, or back. */
export function toggleZoom() {
  zoomed = !zoomed;
  anyElement('zoom').setAttribute('aria-pressed', String(zoomed));
  showPage();
}
