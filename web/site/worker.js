// The worker that draws: it loads the page module once, behind one cached
// promise, and answers the page's requests one at a time, so that the page
// itself never waits on the drawing. Each answer carries the request's id.
//
//   {id, type: "constants"}                       -> {seedLength, seedAlphabet}
//   {id, type: "take", line}                      -> {seed, cut}
//   {id, type: "draw", options}                   -> {pcl, sha256, bitmap, drawMs}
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

// Black dots as opaque black pixels, white ones as opaque white, eight at a
// time from a table of every byte's eight pixels.
const pixelsOfByte = (() => {
  const black = 0xff000000;
  const white = 0xffffffff;
  const table = new Uint32Array(256 * 8);
  for (let byte = 0; byte < 256; byte++) {
    for (let bit = 0; bit < 8; bit++) {
      table[byte * 8 + bit] = byte & (0x80 >> bit) ? black : white;
    }
  }
  return table;
})();

function bitmapOfDots(page) {
  const {width, height, rowBytes, dots} = page;
  const pixels = new Uint32Array(width * height);
  let at = 0;
  for (let y = 0; y < height; y++) {
    const row = y * rowBytes;
    for (let n = 0; n < rowBytes; n++) {
      const from = dots[row + n] * 8;
      pixels.set(pixelsOfByte.subarray(from, from + 8), at);
      at += 8;
    }
  }
  const image = new ImageData(new Uint8ClampedArray(pixels.buffer), width, height);
  return createImageBitmap(image);
}

async function sha256Hex(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

function drawn(tamblo, options) {
  const page = tamblo.drawPage(options);
  if (page.error !== undefined) throw new Error(page.error);
  return page;
}

async function draw(tamblo, options) {
  const started = performance.now();
  const page = drawn(tamblo, options);
  const pcl = page.pcl.slice();
  lastDots = {width: page.width, height: page.height, rowBytes: page.rowBytes,
              dots: page.dots.slice()};
  const drawMs = performance.now() - started;
  const [bitmap, sha256] = await Promise.all([bitmapOfDots(lastDots), sha256Hex(pcl)]);
  return {answer: {pcl, sha256, bitmap, drawMs}, transfer: [pcl.buffer, bitmap]};
}

// The book's set as one PCL stream: every page the program's stream, those
// after the first preceded by a form feed and a printer reset.
const kPageBreak = [0x0c, 0x1b, 0x45];

function drawSet(tamblo, {seeds, answers, plans, interleaved}) {
  const kinds = [{answer: false, plan: false}];
  if (answers) kinds.push({answer: true, plan: false});
  if (plans) kinds.push({answer: false, plan: true});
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
      return draw(tamblo, request.options);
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
