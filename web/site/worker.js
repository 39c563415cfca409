// The worker that draws: it loads the page module once, behind one cached
// promise, and answers the page's requests one at a time, so that the page
// itself never waits on the drawing. Each answer carries the request's id.
//
//   {id, type: "constants"}             -> {seedLength, seedAlphabet, choices}
//   {id, type: "take", line}            -> {seed, cut}
//   {id, type: "draw", options, factor, words}
//                                       -> {pcl, sha256, dots, reduced, words, drawMs}
//   {id, type: "reduce", factor}        -> {reduced}  (the page drawn last)
//   {id, type: "pcl", options}          -> {pcl}
//   {id, type: "png", options}          -> {png}
//   {id, type: "set", seeds, options}   -> {pcl}
//   {id, type: "sheet", options}        -> {dots, width, height, rowBytes, left, top,
//                                           sheetWidth, sheetHeight, words}  (to print)
//
// `options` are the module's page options (tamblo_web.d.ts); `words`, the
// ink boxes of the words beside Start and Finish, which the module places.
//
// A failure answers {id, error} with a message for the page to show.
/* global importScripts, createTamblo, TambloPng */
'use strict';

importScripts('tamblo.js', 'png.js');

let modulePromise = null;

function loadModule() {
  if (modulePromise === null) modulePromise = createTamblo();
  return modulePromise;
}

// The last page drawn, kept for the screen and its PNG: its options and a
// copy of its dots.
let lastOptions = null;
let lastDots = null;

// The page made smaller by a factor of 1, 2, 4 or 8 for the screen: each
// pixel the share of white among the factor x factor dots under it, as
// opaque grey, so thin lines fade to grey instead of vanishing. The page
// scales it the rest of the way to the window. A byte of a row holds 8 /
// factor blocks' columns; most bytes are white and cost one test.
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

function reducedImage({width, height, rowBytes, dots}, factor) {
  const blocks = 8 / factor;
  const counts = blackCountsOfBytes(factor);
  const across = width / factor;
  const down = Math.floor(height / factor);
  const blockArea = factor * factor;
  const grey = new Uint32Array(blockArea + 1);
  for (let black = 0; black <= blockArea; black++) {
    const level = Math.round((255 * (blockArea - black)) / blockArea);
    grey[black] = 0xff000000 | (level << 16) | (level << 8) | level;
  }
  const black = new Uint8Array(across);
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
async function sha256Hex(bytes) {
  if (!crypto.subtle) return null;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

function drawn(tamblo, options) {
  const page = tamblo.drawPage(options);
  if (page.error !== undefined) throw new Error(page.error);
  return page;
}

const dotsOf = (page) =>
  ({width: page.width, height: page.height, rowBytes: page.rowBytes, dots: page.dots.slice()});

// Where the words beside Start and Finish go, {start, finish}: each word's
// ink's top left, for `words`, the size of each word's ink.
function wordPlaces(tamblo, page, words) {
  const places = {};
  for (const mark of ['start', 'finish']) {
    places[mark] = tamblo.wordTopLeft(page.words[mark], words[mark].width, words[mark].height);
  }
  return places;
}

async function draw(tamblo, options, factor, words) {
  const started = performance.now();
  const page = drawn(tamblo, options);
  const pcl = page.pcl.slice();
  lastOptions = options;
  lastDots = dotsOf(page);
  const places = wordPlaces(tamblo, page, words);
  const drawMs = performance.now() - started;
  const [reduced, sha256] = await Promise.all([reducedImage(lastDots, factor), sha256Hex(pcl)]);
  const dots = lastDots.dots.slice();
  return {answer: {pcl, sha256, reduced, dots, words: places, drawMs},
          transfer: [pcl.buffer, reduced, dots.buffer]};
}

const sameBytes = (one, other) => one.length === other.length && one.every((b, n) => b === other[n]);
const sameOptions = (one, other) => other !== null && Object.keys(one).every((key) =>
  key === 'seed' ? sameBytes(one.seed, other.seed) : one[key] === other[key]);

// The dots of the page of `options`: the last page's when it is that page.
const pageDots = (tamblo, options) =>
  sameOptions(options, lastOptions) ? lastDots : dotsOf(drawn(tamblo, options));

function drawSet(tamblo, {seeds, options}) {
  const set = tamblo.drawSet(seeds, options);
  if (set.error !== undefined) throw new Error(set.error);
  const pcl = set.pcl.slice();
  return {answer: {pcl}, transfer: [pcl.buffer]};
}

async function answer(request) {
  const tamblo = await loadModule();
  switch (request.type) {
    case 'constants':
      return {answer: {seedLength: tamblo.seedLength, seedAlphabet: tamblo.seedAlphabet,
                       choices: tamblo.mazeChoices()},
              transfer: []};
    case 'take': {
      const taken = tamblo.takeSeed(request.line);
      return {answer: {seed: taken.seed.slice(), cut: taken.cut}, transfer: []};
    }
    case 'draw':
      return draw(tamblo, request.options, request.factor, request.words);
    case 'reduce': {
      const reduced = await reducedImage(lastDots, request.factor);
      return {answer: {reduced}, transfer: [reduced]};
    }
    case 'pcl': {
      const pcl = drawn(tamblo, request.options).pcl.slice();
      return {answer: {pcl}, transfer: [pcl.buffer]};
    }
    case 'png': {
      const png = TambloPng.encodePagePng(pageDots(tamblo, request.options));
      return {answer: {png}, transfer: [png.buffer]};
    }
    case 'sheet': {
      const sheet = tamblo.drawSheet(request.options);
      if (sheet.error !== undefined) throw new Error(sheet.error);
      const dots = sheet.dots.slice();
      const {width, height, rowBytes, left, top, sheetWidth, sheetHeight, words} = sheet;
      return {answer: {dots, width, height, rowBytes, left, top, sheetWidth, sheetHeight, words},
              transfer: [dots.buffer]};
    }
    case 'set':
      return drawSet(tamblo, request);
    default:
      throw new Error(`unknown request ${request.type}`);
  }
}

// One request at a time, in the order they came.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const request = event.data;
  queue = queue.then(async () => {
    try {
      const {answer: result, transfer} = await answer(request);
      self.postMessage({id: request.id, ...result}, transfer);
    } catch (failure) {
      self.postMessage({id: request.id, error: String(failure && failure.message || failure)});
    }
  });
};
