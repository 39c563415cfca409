// @ts-check
// The page on the screen and on paper: the fitted view, which is the page's
// sheet as the book lays it out for the paper (label, picture, Start's and
// Finish's words), live while the tilt moves; the 1:1 view, the program's
// page dot for dot with Start's and Finish's words; and the printed sheet,
// the fitted view's at its own dots, for the print, the PNG and the PDF.
import {writeAddress} from './address.js';
import {constants, isProgramPage, pageOptions} from './choices.js';
import {anyElement, canvasOf, clearFailure, contextOf, selectBox, showFailure} from './dom.js';
import {ask} from './worker_client.js';

/** @typedef {import('../tamblo_web').PageOptions} PageOptions */
/** @typedef {import('./choices.js').PageChoice} PageChoice */
/** @typedef {import('./worker_protocol').Answers} Answers */
/** @typedef {import('./worker_protocol').Corner} Corner */
/** @typedef {import('../tamblo_web').PlacedText} PlacedText */
/**
 * A word's ink: where it lies from the text's origin, and its size, in page
 * dots.
 * @typedef {{text: string, left: number, top: number, width: number, height: number}} WordInk
 */
/**
 * The page on the screen: the worker's drawing, its options, the paper
 * its sheet is laid out for, and the factor its reduced picture is made
 * smaller by.
 * @typedef {Answers['draw'] & PageChoice & {paper: string, factor: number}} ShownPage
 */

const pageDots = () => constants().page;

/** @type {ShownPage | null} */
let shown = null;
/** @type {Promise<unknown> | null} */
let drawing = null;
let zoomed = false;

/** The page on the screen, or null before the first is drawn. */
export const shownPage = () => shown;

// The words beside Start's and Finish's arrows on the 1:1 view, the
// module's, set as the book sets them, in its face where the browser has it
// (the PCL file has no words, as tamblo-book --layout=program --no-labels
// writes it). The module places each by its ink's box, as the book places
// its words. The sheet's words are placed by its layout, in the same face.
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
 * The fitted view's size on the screen, in device pixels, for a sheet of
 * `sheet`'s size, and the whole factor the worker makes its picture smaller
 * by for it: the largest that leaves the screen to stretch it by no more
 * than a quarter, which blurs it less than the time a larger image takes
 * shows.
 * @param {{sheetWidth: number, sheetHeight: number}} sheet
 */
function fittedSize({sheetWidth: across, sheetHeight: down}) {
  const box = anyElement('sheet').getBoundingClientRect();
  const cssWidth = Math.max(1, Math.min(box.width, (window.innerHeight - box.top - 8) *
                                        across / down));
  const scale = window.devicePixelRatio || 1;
  const width = Math.round(cssWidth * scale);
  const factor = [8, 4, 2, 1].find((f) => 1.25 * across / f >= width) ?? 1;
  return {cssWidth, width, height: Math.round(width * down / across), factor};
}

/** The dots of the paper chosen, in landscape, before any sheet is drawn on it. */
function paperSheet() {
  const name = selectBox('paper').value;
  const paper = constants().papers.find((known) => known.name === name);
  if (paper === undefined) throw new Error(`the page offers no paper "${name}"`);
  return {sheetWidth: paper.dots.width, sheetHeight: paper.dots.height};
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
  const file = isProgramPage({...options, doors: false}) ? 'TAMBLO.LST' : 'the PCL file';
  anyElement('digest').textContent = options.answer || page.sha256 === null ? ''
      : `SHA-256 of ${file}: ${page.sha256}`;
  document.body.dataset.sha256 = page.sha256 ?? '';
  const words = measuredWords();
  document.body.dataset.words = options.doors ? JSON.stringify({
    start: {...page.words.start, width: words.start.width, height: words.start.height},
    finish: {...page.words.finish, width: words.finish.width, height: words.finish.height},
  }) : '';
}

/**
 * Draws the page of the state and its sheet, and shows the sheet. `newMaze`:
 * whether the address becomes a new entry of the history.
 * @param {boolean} newMaze
 * @param {number} [asked] when the page was asked for
 */
export async function drawState(newMaze, asked = performance.now()) {
  const options = pageOptions();
  const paper = selectBox('paper').value;
  const {factor} = fittedSize(shown?.sheet ?? paperSheet());
  const request = ask('draw', {options, paper, factor, words: measuredWords()});
  drawing = request;
  tiltGeneration++;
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
  shown = {...page, ...options, paper, factor};
  writeAddress(newMaze);
  showPage();
  // Shown once the next frame, which holds the drawing, has been painted: a
  // task queued from the frame's callback runs right after its paint. The
  // time from the request is measured for the benchmark, with the module's
  // own share.
  // The sheet to print is painted at its own dots after that frame, so that
  // the screen does not wait for it; the print, the files and the browser's
  // own print command paint it first if it is not yet.
  requestAnimationFrame(() => setTimeout(() => {
    performance.measure('tamblo:shown', {start: asked, end: performance.now()});
    performance.measure('tamblo:drawn', {start: 0, duration: page.drawMs});
    prepareSheet();
  }, 0));
  showDigest(options, page);
  document.body.dataset.shown = location.search;
  countDrawn();
}

// --- The printed sheet -------------------------------------------------------

// The sheet on the screen, at its own dots: the page laid out for the paper
// as the book lays out its pages, its label and Start's and Finish's words
// with it, every word where the book's layout put it in the face the worker
// measured. The print, the PNG and the PDF are this sheet.
/** @type {ShownPage | null} */
let printedOf = null;  // the page whose sheet is ready to print

/**
 * The sheet's size for the print, in the style sheet's @page rule: its
 * whole dots, the paper's size to under a dot, so that the browser's page is
 * the canvas and never scales it to fit.
 * @param {{sheetWidth: number, sheetHeight: number}} sheet
 */
function setPageSize({sheetWidth, sheetHeight}) {
  const {dotsPerInch} = pageDots();
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      if (rule instanceof CSSPageRule) {
        rule.style.setProperty('size', `${sheetWidth / dotsPerInch}in ${sheetHeight / dotsPerInch}in`);
      }
    }
  }
}

/**
 * The sheet's pictures and words on `canvas`, a pixel a dot.
 * @param {HTMLCanvasElement} canvas
 * @param {import('./worker_protocol').HandedSheet} sheet
 */
function paintSheet(canvas, sheet) {
  canvas.width = sheet.sheetWidth;
  canvas.height = sheet.sheetHeight;
  const context = contextOf(canvas);
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  for (const picture of sheet.pictures) {
    const image = document.createElement('canvas');
    image.width = picture.width;
    image.height = picture.height;
    paintDots(contextOf(image), picture.width, picture.height, picture.rowBytes, picture.dots);
    context.drawImage(image, picture.left, picture.top);
  }
  setSheetTexts(context, 1, sheet.texts);
}

/**
 * The sheet's words, `dot` pixels a dot: the book sets each line from its
 * origin rounded to the nearest dot.
 * @param {CanvasRenderingContext2D} context
 * @param {number} dot
 * @param {PlacedText[]} texts
 */
function setSheetTexts(context, dot, texts) {
  for (const text of texts) {
    setText(context, dot, {...text, left: Math.round(text.left), baseline: Math.round(text.baseline)});
  }
}

/**
 * The sheet of the page shown, drawn at its own dots and ready to print,
 * and handed back; null before any page is shown.
 * @returns {import('./worker_protocol').HandedSheet | null}
 */
export function prepareSheet() {
  if (shown === null) return null;
  const {sheet} = shown;
  if (printedOf === shown) return sheet;
  const canvas = canvasOf('printed');
  paintSheet(canvas, sheet);
  const {dotsPerInch} = pageDots();
  Object.assign(canvas.style, {left: '0', top: '0',
                               width: `${sheet.sheetWidth / dotsPerInch}in`,
                               height: `${sheet.sheetHeight / dotsPerInch}in`});
  setPageSize(sheet);
  printedOf = shown;
  const [picture] = sheet.pictures;
  document.body.dataset.sheet = shown.paper;
  document.body.dataset.sheetLayout = JSON.stringify({
    picture: {left: picture.left, top: picture.top, width: picture.width, height: picture.height},
    texts: sheet.texts.map((text) => text.text)});
  return sheet;
}

/**
 * The printed sheet's dots, a dot black where the canvas is darker than
 * mid-grey: what the PNG holds.
 * @returns {{width: number, height: number, rowBytes: number, dots: Uint8Array<ArrayBuffer>}}
 */
export function sheetDots() {
  const canvas = canvasOf('printed');
  const {width, height} = canvas;
  const {data} = contextOf(canvas).getImageData(0, 0, width, height);
  const rowBytes = Math.ceil(width / 8);
  const dots = new Uint8Array(rowBytes * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (data[4 * (y * width + x)] < 128) dots[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return {width, height, rowBytes, dots};
}

// --- The screen --------------------------------------------------------------

/**
 * The fitted view: the sheet in the window, its picture made smaller by the
 * worker, its words set by the page.
 * @param {ShownPage} page
 */
async function drawFitted(page) {
  const size = fittedSize(page.sheet);
  if (size.factor !== page.factor) {
    const {reduced} = await ask('reduce', {factor: size.factor});
    if (page !== shown) {
      reduced.close();
      return;
    }
    page.reduced.close();
    Object.assign(page, {reduced, factor: size.factor});
  }
  paintFitted(page.reduced, page.sheet, page.sheet.pictures[0]);
}

/**
 * The fitted canvas: a sheet of `sheet`'s size, its picture (`reduced`, to
 * be stretched over `box`) and its words. The picture's text alternative is
 * the sheet's label, its first line.
 * @param {ImageBitmap} reduced
 * @param {import('./worker_protocol').HandedSheet} sheet
 * @param {import('./worker_protocol').SheetBox} box
 */
function paintFitted(reduced, sheet, box) {
  const size = fittedSize(sheet);
  const canvas = canvasOf('fitted');
  canvas.style.width = `${size.cssWidth}px`;
  canvas.style.height = `${size.cssWidth * sheet.sheetHeight / sheet.sheetWidth}px`;
  canvas.width = size.width;
  canvas.height = size.height;
  const context = contextOf(canvas);
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  const dot = canvas.width / sheet.sheetWidth;
  context.drawImage(reduced, box.left * dot, box.top * dot, box.width * dot, box.height * dot);
  setSheetTexts(context, dot, sheet.texts);
  anyElement('view').setAttribute('aria-label', sheet.texts[0]?.text ?? 'The maze');
}

// --- The tilt, live ----------------------------------------------------------

// While the tilt's slider moves, the sheet at its newest elevation is drawn
// for the screen alone: one drawing at a time in the worker, and when it
// comes back the newest elevation asked for since, so that no stale frame
// waits its turn. The exact page, with its address and files, is drawn when
// the slider stops (drawState), and no preview painted after it.
/** @type {number | null} */
let tiltWanted = null;
let tilting = false;
let tiltGeneration = 0;

/**
 * The picture at `elevation`, for the screen, as soon as the worker is free.
 * @param {number} elevation
 */
export function tiltTo(elevation) {
  tiltWanted = elevation;
  if (!tilting) drawTilts();
}

async function drawTilts() {
  tilting = true;
  try {
    while (tiltWanted !== null && shown !== null) {
      const options = {...pageOptions(), elevation: tiltWanted};
      tiltWanted = null;
      const generation = tiltGeneration;
      const frame = await ask('tilt', {options, paper: shown.paper,
                                       factor: fittedSize(shown.sheet).factor});
      if (generation !== tiltGeneration) {
        frame.reduced.close();
        continue;
      }
      paintFitted(frame.reduced, frame.sheet, frame.box);
      frame.reduced.close();
      performance.measure('tamblo:tilt', {start: 0, duration: frame.drawMs});
      document.body.dataset.tilted = String(options.elevation);
    }
  } catch (failure) {
    showFailure('The tilted page could not be drawn: ' + /** @type {Error} */ (failure).message);
  } finally {
    tilting = false;
  }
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
