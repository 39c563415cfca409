// The worker that draws: it loads the page module once, behind one cached
// promise, and answers the page's requests one at a time, so that the page
// itself never waits on the drawing. Each answer carries the request's id.
//
//   {id, type: "constants"}                       -> {seedLength, seedAlphabet}
//   {id, type: "take", line}                      -> {seed, cut}
//   {id, type: "draw", options, factor}           -> {pcl, sha256, dots, reduced, drawMs}
//   {id, type: "reduce", factor}                  -> {reduced}  (the page drawn last)
//   {id, type: "png"}                             -> {png}   (the page drawn last)
//   {id, type: "set", seeds, answers, plans, interleaved} -> {pcl}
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

// The last page drawn, kept for its PNG: a copy of its dots.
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

async function draw(tamblo, options, factor) {
  const started = performance.now();
  const page = drawn(tamblo, options);
  const pcl = page.pcl.slice();
  lastDots = {width: page.width, height: page.height, rowBytes: page.rowBytes,
              dots: page.dots.slice()};
  const drawMs = performance.now() - started;
  const [reduced, sha256] = await Promise.all([reducedImage(lastDots, factor), sha256Hex(pcl)]);
  const dots = lastDots.dots.slice();
  return {answer: {pcl, sha256, reduced, dots, drawMs}, transfer: [pcl.buffer, reduced, dots.buffer]};
}

// The book's set as one PCL stream: every page the program's stream, those
// after the first preceded by a form feed and a printer reset.
const kPageBreak = [0x0c, 0x1b, 0x45];

function drawSet(tamblo, {seeds, answers, plans, interleaved}) {
  const kinds = [{answer: false, plan: false}];
  if (answers) kinds.push({answer: true, plan: false});
  if (plans) kinds.push({answer: true, plan: true});
  const requests = interleaved
      ? seeds.flatMap((seed) => kinds.map((kind) => ({seed, ...kind})))
      : kinds.flatMap((kind) => seeds.map((seed) => ({seed, ...kind})));
  const pages = requests.map((options) => drawn(tamblo, options).pcl.slice());
  const length = pages.reduce((sum, pcl) => sum + pcl.length, 0) +
                 kPageBreak.length * (pages.length - 1);
  const set = new Uint8Array(length);
  let at = 0;
  pages.forEach((pcl, n) => {
    if (n > 0) {
      set.set(kPageBreak, at);
      at += kPageBreak.length;
    }
    set.set(pcl, at);
    at += pcl.length;
  });
  return {answer: {pcl: set}, transfer: [set.buffer]};
}

async function answer(request) {
  const tamblo = await loadModule();
  switch (request.type) {
    case 'constants':
      return {answer: {seedLength: tamblo.seedLength, seedAlphabet: tamblo.seedAlphabet},
              transfer: []};
    case 'take': {
      const taken = tamblo.takeSeed(request.line);
      return {answer: {seed: taken.seed.slice(), cut: taken.cut}, transfer: []};
    }
    case 'draw':
      return draw(tamblo, request.options, request.factor);
    case 'reduce': {
      const reduced = await reducedImage(lastDots, request.factor);
      return {answer: {reduced}, transfer: [reduced]};
    }
    case 'png': {
      const png = TambloPng.encodePagePng(lastDots);
      return {answer: {png}, transfer: [png.buffer]};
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
