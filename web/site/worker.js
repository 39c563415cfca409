// The worker that draws: it loads the page module once, behind one cached
// promise, and answers the page's requests one at a time, so that the page
// itself never waits on the drawing. Each answer carries the request's id.
// The requests and their answers are worker_protocol.d.ts's; `options` are
// the module's (tamblo_web.d.ts); the words' ink boxes of a drawing are the
// page's, and the module places them.
//
// A failure answers {id, error} with a message for the page to show.
// @ts-check
'use strict';

/** @typedef {import('../tamblo_web').TambloModule} TambloModule */
/** @typedef {import('../tamblo_web').PageOptions} PageOptions */
/** @typedef {import('../tamblo_web').DrawnPage} DrawnPage */
/** @typedef {import('../tamblo_web').Failure} Failure */
/** @typedef {import('./worker_protocol').Requests} Requests */
/** @typedef {import('./worker_protocol').Answers} Answers */
/** @typedef {import('./worker_protocol').PageRequest} PageRequest */
/** @typedef {import('./worker_protocol').RequestType} RequestType */
/** @typedef {import('./worker_protocol').InkSize} InkSize */
/** @typedef {import('./worker_protocol').Reply} Reply */
/**
 * @template Answer
 * @typedef {import('./worker_protocol').Handed<Answer>} Handed
 */
/** @typedef {{width: number, height: number, rowBytes: number, dots: Uint8Array}} PageDots */

importScripts('tamblo.js', 'png.js');

/** @type {Promise<TambloModule> | null} */
let modulePromise = null;

function loadModule() {
  if (modulePromise === null) modulePromise = createTamblo();
  return modulePromise;
}

// A copy of the last sheet's picture, kept to make it smaller for the screen
// again when the window's size changes.
/** @type {PageDots | null} */
let lastDots = null;

// The page made smaller by a factor of 1, 2, 4 or 8 for the screen: each
// pixel the share of white among the factor x factor dots under it, as
// opaque grey, so thin lines fade to grey instead of vanishing. The page
// scales it the rest of the way to the window. A byte of a row holds 8 /
// factor blocks' columns; most bytes are white and cost one test.
/** @param {number} factor */
function blackCountsOfBytes(factor) {
  const blocks = 8 / factor;
  const counts = new Uint8Array(256 * blocks);
  for (let byte = 0; byte < 256; byte++) {
    for (let bit = 0; bit < 8; bit++) {
      if (byte & (0x80 >> bit)) counts[byte * blocks + Math.floor(bit / factor)]++;
    }
  }
  return counts;
}

/**
 * @param {PageDots} page
 * @param {number} factor
 */
function reducedImage({width, height, rowBytes, dots}, factor) {
  const blocks = 8 / factor;
  const counts = blackCountsOfBytes(factor);
  const across = Math.ceil(width / factor);
  const down = Math.floor(height / factor);
  const blockArea = factor * factor;
  const grey = new Uint32Array(blockArea + 1);
  for (let black = 0; black <= blockArea; black++) {
    const level = Math.round((255 * (blockArea - black)) / blockArea);
    grey[black] = 0xff000000 | (level << 16) | (level << 8) | level;
  }
  const black = new Uint8Array(rowBytes * blocks);
  const pixels = new Uint32Array(across * down);
  for (let y = 0; y < down; y++) {
    black.fill(0);
    for (let row = y * factor; row < (y + 1) * factor; row++) {
      const start = row * rowBytes;
      for (let n = 0; n < rowBytes; n++) {
        const byte = dots[start + n];
        if (byte === 0) continue;
        for (let b = 0; b < blocks; b++) black[n * blocks + b] += counts[byte * blocks + b];
      }
    }
    const line = y * across;
    for (let x = 0; x < across; x++) pixels[line + x] = grey[black[x]];
  }
  return createImageBitmap(new ImageData(new Uint8ClampedArray(pixels.buffer), across, down));
}

// The page's SHA-256, to compare with the program's file; browsers give
// their digests to secure pages only (https, or this machine's own address),
// and elsewhere the page goes without.
/** @param {Uint8Array<ArrayBuffer>} bytes */
async function sha256Hex(bytes) {
  if (!crypto.subtle) return null;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * The page of `options`, or the module's failure thrown.
 * @template {object} Result
 * @param {Result | Failure} result
 * @returns {Result}
 */
function succeeded(result) {
  if ('error' in result) throw new Error(result.error);
  return result;
}

/**
 * @param {TambloModule} tamblo
 * @param {PageOptions} options
 */
const drawn = (tamblo, options) => succeeded(tamblo.drawPage(options));

/**
 * @param {DrawnPage} page
 * @returns {PageDots}
 */
const dotsOf = (page) =>
  ({width: page.width, height: page.height, rowBytes: page.rowBytes, dots: page.dots.slice()});

// Where the words beside Start and Finish go, {start, finish}: each word's
// ink's top left, for `words`, the size of each word's ink.
/**
 * @param {TambloModule} tamblo
 * @param {DrawnPage} page
 * @param {{start: InkSize, finish: InkSize}} words
 */
function wordPlaces(tamblo, page, words) {
  /** @param {'start' | 'finish'} mark */
  const place = (mark) =>
    tamblo.wordTopLeft(page.words[mark], words[mark].width, words[mark].height);
  return {start: place('start'), finish: place('finish')};
}

/**
 * The page of `options` on its sheet, laid out for `paper` as the book lays
 * out a page, with its label: the sheet, its picture's dots copied out of
 * the module, and its picture made smaller by `factor` for the screen.
 * @param {TambloModule} tamblo
 * @param {PageOptions} options
 * @param {string} paper
 * @param {number} factor
 */
async function screenSheet(tamblo, options, paper, factor) {
  const {answer: sheet, transfer} =
      handedSheet(succeeded(tamblo.layOutSheet({...options, paper}, true, pageFace)));
  const reduced = await reducedImage(sheet.pictures[0], factor);
  return {sheet, reduced, transfer: [...transfer, reduced]};
}

/**
 * @param {TambloModule} tamblo
 * @param {Requests['draw']} request
 * @returns {Promise<Handed<Answers['draw']>>}
 */
async function draw(tamblo, {options, paper, factor, words}) {
  const started = performance.now();
  // The module's views are copied before it is called again.
  const page = drawn(tamblo, options);
  const dots = page.dots.slice();
  const shownPcl = page.pcl.slice();
  const places = wordPlaces(tamblo, page, words);
  // The file's stream is the page without Start and Finish, as the book
  // writes it unlabelled: drawn again when the screen shows them.
  const pcl = options.doors ? drawn(tamblo, {...options, doors: false}).pcl.slice() : shownPcl;
  const {sheet, reduced, transfer} = await screenSheet(tamblo, options, paper, factor);
  lastDots = {...sheet.pictures[0], dots: sheet.pictures[0].dots.slice()};
  const drawMs = performance.now() - started;
  const sha256 = await sha256Hex(pcl);
  return {answer: {pcl, sha256, reduced, dots, words: places, sheet, drawMs},
          transfer: [pcl.buffer, dots.buffer, ...transfer]};
}

/**
 * The sheet at another elevation, for the screen alone while the tilt
 * moves: its picture made smaller, its words, and the time its drawing
 * took; no page, no file, no digest.
 * @param {TambloModule} tamblo
 * @param {Requests['tilt']} request
 * @returns {Promise<Handed<Answers['tilt']>>}
 */
async function tilt(tamblo, {options, paper, factor}) {
  const started = performance.now();
  const {sheet, reduced} = await screenSheet(tamblo, options, paper, factor);
  const drawMs = performance.now() - started;
  // The sheet's own dots stay here: the screen needs only the smaller picture.
  return {answer: {reduced, sheet: {...sheet, pictures: []}, box: sheet.pictures[0], drawMs},
          transfer: [reduced]};
}

// The sheet's face as the page sets its words: DejaVu Sans, the book's,
// where the browser has it, measured on a canvas of the worker's own. The
// ink's box is whole dots round the origin, as the book's is.
const kTextFace = '"DejaVu Sans", sans-serif';
/** @type {OffscreenCanvasRenderingContext2D | null} */
let measurer = null;

/**
 * @param {string} text
 * @param {number} size
 */
function measured(text, size) {
  if (measurer === null) {
    const context = new OffscreenCanvas(1, 1).getContext('2d');
    if (context === null) throw new Error('the worker has no canvas to measure words on');
    measurer = context;
  }
  measurer.font = `${size}px ${kTextFace}`;
  return measurer.measureText(text);
}

/** @type {import('../tamblo_web').SheetFace} */
const pageFace = {
  line: (size) => {
    const metrics = measured('Hg', size);
    return {ascent: metrics.fontBoundingBoxAscent, descent: metrics.fontBoundingBoxDescent};
  },
  advance: (text, size) => measured(text, size).width,
  ink: (text, size) => {
    const ink = measured(text, size);
    const left = Math.floor(-ink.actualBoundingBoxLeft);
    const top = Math.floor(-ink.actualBoundingBoxAscent);
    return {left, top, width: Math.ceil(ink.actualBoundingBoxRight) - left,
            height: Math.ceil(ink.actualBoundingBoxDescent) - top};
  },
};

/**
 * A laid-out sheet with its pictures' dots copied out of the module.
 * @param {import('../tamblo_web').LaidSheet} sheet
 * @returns {Handed<import('./worker_protocol').HandedSheet>}
 */
function handedSheet(sheet) {
  const pictures = sheet.pictures.map((picture) => ({...picture, dots: picture.dots.slice()}));
  return {answer: {sheetWidth: sheet.sheetWidth, sheetHeight: sheet.sheetHeight,
                   points: sheet.points, pictures, texts: sheet.texts},
          transfer: pictures.map((picture) => picture.dots.buffer)};
}

/**
 * How each request is answered.
 * @type {{[Type in RequestType]:
 *     (tamblo: TambloModule, request: Requests[Type]) =>
 *         Handed<Answers[Type]> | Promise<Handed<Answers[Type]>>}}
 */
const answerers = {
  constants: (tamblo) => ({
    answer: {seedLength: tamblo.seedLength, seedAlphabet: tamblo.seedAlphabet,
             choices: tamblo.mazeChoices(), page: tamblo.pageSize(), papers: tamblo.papers(),
             words: tamblo.doorWords(), setPageLimit: tamblo.setPageLimit},
    transfer: []}),
  take: (tamblo, {line}) => {
    const taken = tamblo.takeSeed(line);
    const seed = taken.seed.slice();
    return {answer: {seed, cut: taken.cut, quoted: tamblo.quotedSeed(seed)}, transfer: []};
  },
  quote: (tamblo, {seed}) => ({answer: {quoted: tamblo.quotedSeed(seed)}, transfer: []}),
  draw,
  tilt,
  reduce: async (_tamblo, {factor}) => {
    if (lastDots === null) throw new Error('no page has been drawn to make smaller');
    const reduced = await reducedImage(lastDots, factor);
    return {answer: {reduced}, transfer: [reduced]};
  },
  pcl: (tamblo, {options}) => {
    const pcl = drawn(tamblo, options).pcl.slice();
    return {answer: {pcl}, transfer: [pcl.buffer]};
  },
  png: (_tamblo, {image}) => {
    const png = TambloPng.encodePagePng(image);
    return {answer: {png}, transfer: [png.buffer]};
  },
  planBook: (tamblo, {seeds, options}) => ({
    answer: succeeded(tamblo.planBookSet(seeds, options, pageFace)), transfer: []}),
  bookSheet: (tamblo, {index}) => handedSheet(succeeded(tamblo.bookSheet(index, pageFace))),
  set: (tamblo, {seeds, options}) => {
    const pcl = succeeded(tamblo.drawSet(seeds, options)).pcl.slice();
    return {answer: {pcl}, transfer: [pcl.buffer]};
  },
};

/** @param {PageRequest} request */
async function answer(request) {
  const tamblo = await loadModule();
  if (!Object.hasOwn(answerers, request.type)) throw new Error(`unknown request ${request.type}`);
  // Each request's type picks its own answerer, which TypeScript cannot see
  // through the union.
  const answerer = /** @type {(tamblo: TambloModule, request: PageRequest) =>
      Handed<object> | Promise<Handed<object>>} */ (answerers[request.type]);
  return answerer(tamblo, request);
}

// One request at a time, in the order they came.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const request = /** @type {PageRequest} */ (event.data);
  queue = queue.then(async () => {
    try {
      const {answer: result, transfer} = await answer(request);
      /** @type {Reply} */
      const reply = {id: request.id, ...result};
      self.postMessage(reply, transfer);
    } catch (failure) {
      /** @type {Reply} */
      const reply = {id: request.id,
                     error: failure instanceof Error ? failure.message : String(failure)};
      self.postMessage(reply);
    }
  });
};
