// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, against the built site served on 127.0.0.1. Every test
// ends by checking that the page asked for nothing but the server's files
// and logged no error. With TAMBLO_NATIVE naming the native build's bin/
// folder, the seed lines are also checked against tamblo itself and the
// files of other sizes and views and the sets against tamblo-book.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {after, afterEach, before, beforeEach, test} from 'node:test';
import {decode} from 'fast-png';

import {guardedPage, kSite, launchBrowser, startServer} from './chromium.mjs';

const native = process.env.TAMBLO_NATIVE;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const kSha256OfAbc = 'c641e26ff1da7443ab64e563fffacc615ba3e16dbef8eeea58ccb2b9e9b3399b';
const kSha256OfEmpty = '74d6671b5ddd026bc001ee199217b63f782dc75ef15f9040ea7c28e213a56b91';
const kSha256OfMaze1234 = '72f1fae1f0953b4ac30a3452ef5af164ffe9427b2e93a1cbf25fecdf838e84d4';

let server;
let browser;
let downloads;
let guarded;  // {page, strayRequests, errors} of the current test

before(async () => {
  server = await startServer();
  downloads = mkdtempSync(join(tmpdir(), 'tamblo-downloads-'));
  browser = await launchBrowser(server.origin, downloads);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(downloads, {recursive: true, force: true});
});

beforeEach(async () => {
  for (const name of readdirSync(downloads)) rmSync(join(downloads, name), {force: true});
  guarded = await guardedPage(browser.browser, server.origin);
});

afterEach(async () => {
  await guarded.page.close();
  assert.deepEqual(guarded.strayRequests, [], 'requests for anything but the server');
  assert.deepEqual(guarded.errors, [], 'errors in the console');
});

// The count of pages drawn so far.
const drawnCount = (page) => page.evaluate(() => Number(document.body.dataset.drawn || 0));

// Waits until `condition` holds in the page; if it never does, the failure
// says what the page showed instead.
async function until(page, condition, ...args) {
  try {
    await page.waitForFunction(condition, {}, ...args);
  } catch (failure) {
    const seen = await page.evaluate(() => JSON.stringify({
      ...document.body.dataset, address: location.search,
      message: document.getElementById('message').textContent}));
    throw new Error(`${failure.message}: the page shows ${seen}`);
  }
}

// Waits until the page shown is the one its address names: once loaded,
// whatever the address asked for that could not be drawn.
const settled = (page) => until(page, () =>
  document.body.dataset.shown !== undefined && document.body.dataset.shown === location.search);

// Waits until the page shown is the one of `address`.
const showing = (page, address) =>
  until(page, (expected) => document.body.dataset.shown === expected, address);

async function open(query = '') {
  const {page} = guarded;
  await page.goto(`${server.origin}/${query}`);
  await settled(page);
  return page;
}

// Sets the box to `text` as if typed, waits for the note, presses Enter
// and waits for the new page.
async function enterSeed(page, text) {
  const before = await drawnCount(page);
  await page.$eval('#seed', (box, value) => {
    box.value = value;
    box.dispatchEvent(new Event('input', {bubbles: true}));
  }, text);
  await page.focus('#seed');
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => Number(document.body.dataset.drawn) > n, {}, before);
  return page.evaluate(() => ({sha256: document.body.dataset.sha256,
                               note: document.getElementById('seed-note').textContent,
                               address: location.search}));
}

async function downloaded(name) {
  const path = join(downloads, name);
  for (let waited = 0; !existsSync(path); waited += 50) {
    assert.ok(waited < 10000, `no download ${name}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return readFileSync(path);
}

// tamblo's own page for a seed line, when the native build is at hand.
function programPage(line) {
  const folder = mkdtempSync(join(tmpdir(), 'tamblo-dialogue-'));
  try {
    execFileSync(join(native, 'tamblo'), {cwd: folder, input: Buffer.from(line + '\n', 'utf8'),
                                          stdio: ['pipe', 'ignore', 'inherit']});
    return readFileSync(join(folder, 'TAMBLO.LST'));
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// tamblo-book's PCL stream for `args`, without labels and placed as the
// program places its page, when the native build is at hand.
function bookPcl(...args) {
  const folder = mkdtempSync(join(tmpdir(), 'tamblo-book-'));
  try {
    execFileSync(join(native, 'tamblo-book'),
                 ['--layout=program', ...args, '--no-labels', '--pcl=set.lst'],
                 {cwd: folder, stdio: 'ignore'});
    return readFileSync(join(folder, 'set.lst'));
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

const shownSha256 = (page) => page.evaluate(() => document.body.dataset.sha256);

test('a seed typed and Enter: the page digest and the downloaded TAMBLO.LST', async () => {
  const page = await open();
  await page.$eval('#seed', (box) => box.select());
  await page.keyboard.type('Maze1234');
  await page.keyboard.press('Enter');
  await showing(page, '?seed=Maze1234');
  const shown = await page.evaluate(() => document.body.dataset.sha256);
  assert.equal(shown, kSha256OfMaze1234);
  await page.click('#save-pcl');
  assert.equal(sha256(await downloaded('TAMBLO.LST')), kSha256OfMaze1234);
});

test('the address draws its seed, and a seed cut inside a character comes back whole', async () => {
  const page = await open('?seed=abc');
  assert.equal(await page.evaluate(() => document.body.dataset.sha256), kSha256OfAbc);
  // Nine bytes of UTF-8 cut to eight: the last character's first byte stays.
  const {address} = await enterSeed(page, 'aéééé');
  assert.equal(address, '?seed=a%C3%A9%C3%A9%C3%A9%C3');
  const again = await enterSeed(page, 'aéééé');
  await page.goto(`${server.origin}/${address}`);
  await settled(page);
  assert.equal(await page.evaluate(() => document.body.dataset.sha256), again.sha256);
  if (native) assert.equal(again.sha256, sha256(programPage('aéééé')));
  // The address's seed is a line as the program takes one: up to its first
  // line end, its control codes edited out.
  for (const [query, shown] of [['?seed=abc%0Adef', '?seed=abc'], ['?seed=ab%08bc', '?seed=abc'],
                                ['?seed=abc%0D%0Adef', '?seed=abc']]) {
    await page.goto(`${server.origin}/${query}`);
    await settled(page);
    assert.equal(await page.evaluate(() => location.search), shown, query);
    assert.equal(await shownSha256(page), kSha256OfAbc, query);
  }
});

test('long, control and empty seed lines as the program takes them', async () => {
  const page = await open();
  const long = await enterSeed(page, 'abcdefghijkl');
  assert.match(long.note, /Only the first 8 characters count: the seed is "abcdefgh"\./);
  const control = await enterSeed(page, 'a\tb\x01c\x7f\x7fbc');
  assert.equal(control.note, 'The seed is "abc".');
  assert.equal(control.sha256, kSha256OfAbc);
  const empty = await enterSeed(page, '');
  assert.equal(empty.note, 'The seed is "".');
  assert.equal(empty.sha256, kSha256OfEmpty);
  if (native) {
    assert.equal(long.sha256, sha256(programPage('abcdefghijkl')));
    assert.equal(control.sha256, sha256(programPage('a\tb\x01c\x7f\x7fbc')));
  }
});

test('the keyboard alone: a new seed from the book\'s alphabet, drawn and in the address', async () => {
  const page = await open();
  await page.focus('#seed');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'new-seed');
  await page.keyboard.press('Enter');
  await until(page, () => document.body.dataset.shown !== '?seed=abc');
  const address = await page.evaluate(() => document.body.dataset.shown);
  assert.match(address, /^\?seed=[2-9A-HJ-NP-Za-km-z]{8}$/);
  const seed = address.slice('?seed='.length);
  assert.equal(await page.$eval('#seed', (box) => box.value), seed);
  if (native) {
    assert.equal(await page.evaluate(() => document.body.dataset.sha256),
                 sha256(programPage(seed)));
  }
});

// Reads the black dots of the dot-for-dot canvas, the 1:1 view's, as the
// indexes of the black ones.
const blackDots = (page) => page.evaluate(() => {
  if (document.getElementById('zoom').getAttribute('aria-pressed') !== 'true') {
    document.getElementById('zoom').click();
  }
  const canvas = document.getElementById('dots');
  const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  const black = new Uint8Array(canvas.width * canvas.height);
  for (let n = 0; n < black.length; n++) black[n] = data[4 * n] < 128 ? 1 : 0;
  return Array.from(black.reduce((runs, bit, n) => {
    if (bit) runs.push(n);
    return runs;
  }, []));
});

// The printed sheet's black dots, where the canvas is darker than mid-grey,
// packed 8 a byte as a 1-bit PNG's rows are, black set; and a PNG's the same way.
const printedDots = (page) => page.evaluate(() => {
  const canvas = document.getElementById('printed');
  const {width, height} = canvas;
  const {data} = canvas.getContext('2d').getImageData(0, 0, width, height);
  const rowBytes = Math.ceil(width / 8);
  const dots = new Uint8Array(rowBytes * height);
  for (let n = 0; n < width * height; n++) {
    const x = n % width;
    if (data[4 * n] < 128) dots[Math.floor(n / width) * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
  }
  let text = '';
  for (const byte of dots) text += String.fromCharCode(byte);
  return {width, height, dots: btoa(text)};
}).then(({width, height, dots}) => ({width, height, dots: Buffer.from(dots, 'base64')}));
const pngDots = (png) => ({width: png.width, height: png.height,
                           dots: Buffer.from(png.data.map((byte) => ~byte & 0xff))});

// Waits for the printed sheet of the page shown, on `paper`.
const sheetReady = (page, paper = 'letter') => until(page, (expected) =>
  document.body.dataset.sheet === expected && document.body.dataset.sheetLayout !== undefined,
  paper);

test('the answer line changes dots only within its brush, and the PNG is the sheet shown', async () => {
  const page = await open('?seed=abc');
  const width = 3296;
  const puzzle = new Set(await blackDots(page));
  await page.click('#answer');
  await showing(page, '?seed=abc&answer=1');
  const answer = new Set(await blackDots(page));
  const isBlack = (x, y) => answer.has(y * width + x);
  // A dot on the line's path has its whole 7-dot disc black; no outline of
  // the walls is that thick. Every dot that changed lies within the 13-dot
  // white margin round such a dot.
  const nearCore = (x, y) => {
    for (let dy = -7; dy <= 7; dy++) {
      for (let dx = -7; dx <= 7; dx++) {
        if (dx * dx + dy * dy > 49 || !isBlack(x + dx, y + dy)) continue;
        let core = true;
        for (let ey = -3; ey <= 3 && core; ey++) {
          for (let ex = -3; ex <= 3 && core; ex++) {
            if (ex * ex + ey * ey <= 9) core = isBlack(x + dx + ex, y + dy + ey);
          }
        }
        if (core) return true;
      }
    }
    return false;
  };
  const changed = [...puzzle].filter((n) => !answer.has(n))
      .concat([...answer].filter((n) => !puzzle.has(n)));
  assert.ok(changed.length > 10000, `only ${changed.length} dots changed`);
  const stray = changed.filter((n) => !nearCore(n % width, Math.floor(n / width)));
  assert.deepEqual(stray.slice(0, 5), []);

  // The PNG: the letter sheet at 300 dpi, dot for dot the sheet printed.
  await page.click('#save-png');
  const png = decode(await downloaded('tamblo-abc-answer.png'));
  assert.deepEqual([png.width, png.height, png.depth, png.channels], [3300, 2550, 1, 1]);
  assert.deepEqual(png.resolution, {x: 11811, y: 11811, unit: 1});
  await sheetReady(page);
  assert.deepEqual(pngDots(png), await printedDots(page));
});

test('the set: each page the program\'s, joined by a form feed and a printer reset', async () => {
  const page = await open('?seed=abc');
  await page.click('#set summary');
  await page.$eval('#set-seeds', (box) => { box.value = 'abc\n\nMaze1234\n'; });
  await page.click('#set-plans');
  await page.click('#save-set');
  const set = await downloaded('tamblo-set.lst');
  const breaks = [];
  for (let at = set.indexOf('\f\x1bE'); at >= 0; at = set.indexOf('\f\x1bE', at + 1)) {
    breaks.push(at);
  }
  assert.equal(breaks.length, 5);
  assert.equal(sha256(set.subarray(0, breaks[0])), kSha256OfAbc);
  assert.equal(sha256(set.subarray(breaks[0] + 3, breaks[1])), kSha256OfMaze1234);
  if (native) assert.ok(bookPcl('--answers', '--plan', 'abc', 'Maze1234').equals(set));

  // At a level, the set is the level's: its size, its view and its puzzles.
  await page.goto(`${server.origin}/?seed=abc&level=easy`);
  await settled(page);
  assert.equal(await page.$eval('#set-puzzles', (box) => box.value), 'both');
  await page.click('#set summary');
  await page.$eval('#set-seeds', (box) => { box.value = 'abc\nMaze1234'; });
  rmSync(join(downloads, 'tamblo-set.lst'));
  await page.click('#save-set');
  const easy = await downloaded('tamblo-set.lst');
  if (native) assert.ok(bookPcl('--level=easy', '--answers', 'abc', 'Maze1234').equals(easy));
  else assert.equal(easy.toString('latin1').split('\f\x1bE').length, 8);
});

test('the maze\'s size, level and view from the keyboard, in the address and back', async () => {
  const page = await open('?seed=abc');
  const note = () => page.$eval('#maze-note', (n) => n.textContent);
  const retype = async (text) => {
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type(text);
  };
  // A size the book does not draw is refused with its limits, and not drawn.
  await page.focus('#columns');
  await retype('100');
  await page.keyboard.press('Enter');
  assert.equal(await note(), 'A maze cannot have 100 columns: it has 4 to 64 columns and 3 to 48 rows.');
  assert.equal(await page.$eval('#columns', (box) => box.getAttribute('aria-invalid')), 'true');
  await retype('12');
  await page.keyboard.press('Tab');
  await retype('9');
  await page.keyboard.press('Enter');
  await showing(page, '?seed=abc&size=12x9');
  assert.equal(await note(), '');
  await page.focus('#elevation');
  await page.keyboard.press('ArrowUp');
  await showing(page, '?seed=abc&size=12x9&elevation=31');
  await page.focus('#level');
  await page.keyboard.press('e');
  await showing(page, '?seed=abc&level=easy');
  assert.deepEqual(await page.$$eval('#columns, #rows, #elevation', (boxes) =>
      boxes.map((box) => box.value)), ['8', '6', '45']);
  const easy = await shownSha256(page);
  await page.reload();
  await settled(page);
  assert.equal(await page.$eval('#level', (box) => box.value), 'easy');
  assert.equal(await shownSha256(page), easy);

  // The PCL page is the puzzle shown, as tamblo-book draws it; the plan too.
  await page.click('#save-pcl');
  const pcl = await downloaded('tamblo-abc-8x6-45deg.lst');
  assert.equal(sha256(pcl), easy);
  await page.click('#plan');
  await showing(page, '?seed=abc&level=easy&view=plan');
  await page.click('#save-pcl');
  const plan = await downloaded('tamblo-abc-8x6-45deg-plan.lst');
  assert.equal(sha256(plan), await shownSha256(page));
  // The view's name in any case, as tamblo-book takes --puzzle.
  await page.goto(`${server.origin}/?seed=abc&level=easy&view=PLAN`);
  await settled(page);
  assert.equal(await page.evaluate(() => location.search), '?seed=abc&level=easy&view=plan');
  assert.equal(await shownSha256(page), sha256(plan));
  if (native) {
    assert.ok(pcl.equals(bookPcl('--level=easy', '--puzzle=3d', 'abc')));
    assert.ok(plan.equals(bookPcl('--level=easy', '--puzzle=plan', 'abc')));
  }

  // An address the book would refuse says so and shows the program's maze.
  await page.goto(`${server.origin}/?seed=abc&level=odd&size=100x9&elevation=5`);
  await settled(page);
  assert.equal(await note(), 'The address\'s level "odd" is not one of the book\'s: give easy, ' +
               'medium or hard. The address\'s size "100x9" cannot be drawn: a maze has 4 to 64 ' +
               'columns and 3 to 48 rows. The address\'s elevation "5" cannot be drawn: give ' +
               'whole degrees from 10 to 80. The page shows 32 x 24 cells seen from 30 degrees.');
  assert.equal(await shownSha256(page), kSha256OfAbc);
  assert.equal(await page.evaluate(() => location.search), '?seed=abc');
});

test('Start and Finish on the screen and the print, the files without them', async () => {
  const page = await open('?seed=abc');
  assert.equal(await page.$eval('#marks', (box) => box.checked), true);
  // The digest is the PCL file's, which has no marks.
  assert.equal(await shownSha256(page), kSha256OfAbc);
  // Each word set on the 1:1 view in its box beside its arrow.
  const inked = await page.evaluate(() => {
    document.getElementById('zoom').click();
    const context = document.getElementById('dots').getContext('2d');
    const words = JSON.parse(document.body.dataset.words);
    return Object.values(words).map(({column, row, width, height}) => {
      const {data} = context.getImageData(column, row, width, height);
      return data.filter((value, n) => n % 4 === 0 && value < 128).length;
    });
  });
  assert.equal(inked.length, 2);
  for (const dots of inked) assert.ok(dots > 300, `only ${dots} dots of a word`);
  await page.click('#save-pcl');
  assert.equal(sha256(await downloaded('TAMBLO.LST')), kSha256OfAbc);
  // The PNG is the sheet shown, words and arrows and all: without them it is another.
  await page.click('#save-png');
  const marked = decode(await downloaded('tamblo-abc.png'));
  await page.click('#marks');
  await showing(page, '?seed=abc&marks=0');
  await until(page, () => !JSON.parse(document.body.dataset.sheetLayout).texts.includes('Start'));
  assert.deepEqual(pngDots(marked).dots.equals((await printedDots(page)).dots), false);
  rmSync(join(downloads, 'tamblo-abc.png'));
  await page.click('#save-png');
  assert.deepEqual(pngDots(decode(await downloaded('tamblo-abc.png'))), await printedDots(page));
});

test('the screen shows the sheet as it prints: the label, the picture and both words inside it', async () => {
  // At 12 x 9 from 60 degrees the program's page has Finish at its edge;
  // the book's sheet makes room for it, and so does the screen.
  const page = await open('?seed=abc&size=12x9&elevation=60');
  await sheetReady(page);
  const boxes = await page.evaluate(() => {
    const inkBox = (canvas, below) => {
      const {width, height} = canvas;
      const {data} = canvas.getContext('2d').getImageData(0, 0, width, height);
      const box = {left: width, top: height, right: -1, bottom: -1};
      for (let n = 0; n < width * height; n++) {
        if (data[4 * n] >= below) continue;
        const [x, y] = [n % width, Math.floor(n / width)];
        Object.assign(box, {left: Math.min(box.left, x), top: Math.min(box.top, y),
                            right: Math.max(box.right, x), bottom: Math.max(box.bottom, y)});
      }
      return [box.left / width, box.top / height, (box.right + 1) / width, (box.bottom + 1) / height];
    };
    return {screen: inkBox(document.getElementById('fitted'), 224),
            printed: inkBox(document.getElementById('printed'), 128)};
  });
  // Within a hundredth of the sheet on every side.
  boxes.screen.forEach((edge, n) => assert.ok(Math.abs(edge - boxes.printed[n]) < 0.01,
                                              JSON.stringify(boxes)));
  assert.deepEqual(JSON.parse(await page.evaluate(() => document.body.dataset.sheetLayout)).texts,
                   ['Maze 1 · seed abc · 12 x 9 · 60°', 'Start', 'Finish']);
});

test('printed: one landscape sheet, letter or A4, the picture laid out for it as the book lays out its pages', async () => {
  const page = await open('?seed=abc');
  for (const [format, points] of [['letter', [792, 612]], ['a4', [841.89, 595.28]]]) {
    await page.select('#paper', format);
    await sheetReady(page, format);
    const pdf = await page.pdf({format, preferCSSPageSize: true, printBackground: false});
    const folder = mkdtempSync(join(tmpdir(), 'tamblo-print-'));
    try {
      const file = join(folder, 'page.pdf');
      execFileSync('sh', ['-c', 'cat > "$1"', 'sh', file], {input: pdf});
      const info = execFileSync('pdfinfo', [file], {encoding: 'utf8'});
      assert.match(info, /^Pages:\s+1$/m, format);
      const [, w, h] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
      assert.ok(Math.abs(Number(w) - points[0]) < 1 && Math.abs(Number(h) - points[1]) < 1,
                `${format} landscape: ${w} x ${h}`);
      // The sheet at 300 dpi is the sheet shown, within margins of 0.4 in.
      // Grey, then black wherever darker than three quarters white: a line of
      // the sheet that falls between two rows of the raster stays black.
      execFileSync('pdftoppm', ['-r', '300', '-gray', '-singlefile', file, join(folder, 'sheet')]);
      const printed = pgmDots(readFileSync(join(folder, 'sheet.pgm')), 192);
      const shown = await printedDots(page);
      const {differ, black} = compareDots(printed, shown);
      assert.ok(black > 100000 && differ < 0.001 * black, `${format}: ${differ} of ${black} differ`);
      const box = pictureBox(printed);
      const margins = [box.left, printed.width - 1 - box.right, box.top, printed.height - 1 - box.bottom];
      assert.ok(margins.every((dots) => dots >= 119), `${format} margins: ${margins}`);
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  }
});

// A binary PGM (P5) image's dots, black where darker than `below`: rows
// of whole bytes, black set.
function pgmDots(pgm, below) {
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40));
  const [width, height] = [Number(header[1]), Number(header[2])];
  const rowBytes = Math.ceil(width / 8);
  const grey = pgm.subarray(header[0].length);
  const dots = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (grey[y * width + x] < below) dots[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return {width, height, dots};
}

const isBlackDot = ({width, dots}, x, y) =>
  (dots[y * Math.ceil(width / 8) + (x >> 3)] >> (7 - (x & 7))) & 1;

// The black dots of each image with no black dot of the other's within
// `reach` dots of them, and the black dots of the first. (The browser's PDF
// page is A4 to a third of a point, and the sheet is scaled by as much to
// fit it: two dots.)
function compareDots(one, other, reach = 2) {
  const width = Math.min(one.width, other.width);
  const height = Math.min(one.height, other.height);
  const near = (image, x, y) => {
    for (let dy = -reach; dy <= reach; dy++) {
      for (let dx = -reach; dx <= reach; dx++) {
        const [nx, ny] = [x + dx, y + dy];
        if (nx >= 0 && ny >= 0 && nx < width && ny < height && isBlackDot(image, nx, ny)) return true;
      }
    }
    return false;
  };
  let differ = 0;
  let black = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (isBlackDot(one, x, y)) {
        black++;
        if (!near(other, x, y)) differ++;
      } else if (isBlackDot(other, x, y) && !near(one, x, y)) {
        differ++;
      }
    }
  }
  return {differ, black};
}

// The box round an image's black dots.
function pictureBox(image) {
  const box = {left: image.width, right: -1, top: image.height, bottom: -1};
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      if (!isBlackDot(image, x, y)) continue;
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return box;
}

// A PDF's words with their boxes in points, its images as pdfimages lists
// them, and its fonts as pdffonts does, through poppler.
function pdfContents(pdf) {
  const folder = mkdtempSync(join(tmpdir(), 'tamblo-pdf-'));
  try {
    const file = join(folder, 'sheet.pdf');
    execFileSync('sh', ['-c', 'cat > "$1"', 'sh', file], {input: pdf});
    const words = [...execFileSync('pdftotext', ['-bbox', file, '-'], {encoding: 'utf8'})
        .matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)]
        .map(([, left, top, right, bottom, text]) =>
          ({text: text.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
              .replace(/&amp;/g, '&'),
            box: [left, top, right, bottom].map(Number)}));
    const images = execFileSync('pdfimages', ['-list', file], {encoding: 'utf8'})
        .split('\n').slice(2).filter((line) => line.trim() !== '')
        .map((line) => line.trim().split(/\s+/))
        .map((fields) => ({width: Number(fields[3]), height: Number(fields[4]),
                           bits: Number(fields[7]), ppi: [Number(fields[12]), Number(fields[13])]}));
    const fonts = execFileSync('pdffonts', [file], {encoding: 'utf8'}).split('\n').slice(2)
        .filter((line) => line.trim() !== '');
    const size = /^Page size:\s+([\d.]+) x ([\d.]+)/m.exec(
        execFileSync('pdfinfo', [file], {encoding: 'utf8'})).slice(1).map(Number);
    return {words, images, fonts, size};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// tamblo-book's PDF for `args`, when the native build is at hand; with
// `key`, its answer key apart too: {set, key}.
function bookPdfs(args, key = false) {
  const folder = mkdtempSync(join(tmpdir(), 'tamblo-book-'));
  try {
    execFileSync(join(native, 'tamblo-book'),
                 [...args, '--pdf=set.pdf', ...(key ? ['--key=key.pdf'] : [])],
                 {cwd: folder, stdio: 'ignore'});
    return {set: readFileSync(join(folder, 'set.pdf')),
            key: key ? readFileSync(join(folder, 'key.pdf')) : null};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

const bookPdf = (...args) => bookPdfs(args).set;

// Each word of one PDF within a point of the same word of the other.
function assertSameWords(ours, theirs) {
  assert.deepEqual(ours.map((word) => word.text), theirs.map((word) => word.text));
  ours.forEach((word, n) => {
    const off = Math.max(...word.box.map((edge, k) => Math.abs(edge - theirs[n].box[k])));
    assert.ok(off <= 1, `"${word.text}" ${off} pt from the book's`);
  });
}

test('Download PDF: the sheet shown, its words as text in DejaVu Sans, its picture 1-bit at 300 dpi', async () => {
  const page = await open('?seed=abc&size=12x9&elevation=60');
  await sheetReady(page);
  await page.click('#save-pdf');
  const pdf = pdfContents(await downloaded('tamblo-abc-12x9-60deg.pdf'));
  assert.deepEqual(pdf.size, [792, 612]);
  const text = pdf.words.map((word) => word.text).join(' ');
  assert.equal(text, 'Maze 1 · seed abc · 12 x 9 · 60° Start Finish');
  assert.deepEqual(pdf.images.map(({bits, ppi}) => ({bits, ppi})), [{bits: 1, ppi: [300, 300]}]);
  assert.equal(pdf.fonts.length, 1);
  // Embedded, as a subset.
  assert.match(pdf.fonts[0], /^[A-Z]{6}\+DejaVuSans\s.*\byes\s+yes\s+yes\b/);
  if (native) {
    const book = pdfContents(bookPdf('--size=12x9', '--elevation=60', 'abc'));
    assertSameWords(pdf.words, book.words);
    const [ours, theirs] = [pdf.images[0], book.images[0]];
    assert.ok(Math.abs(ours.width - theirs.width) <= 4 && Math.abs(ours.height - theirs.height) <= 4,
              `the picture ${ours.width} x ${ours.height}, the book's ${theirs.width} x ${theirs.height}`);
  }
  // A4 and the answer: the PDF follows the page shown.
  await page.select('#paper', 'a4');
  await page.click('#answer');
  await showing(page, '?seed=abc&size=12x9&elevation=60&answer=1');
  await sheetReady(page, 'a4');
  await page.click('#save-pdf');
  const answer = pdfContents(await downloaded('tamblo-abc-12x9-60deg-answer.pdf'));
  assert.ok(Math.abs(answer.size[0] - 841.89) < 0.01 && Math.abs(answer.size[1] - 595.28) < 0.01);
  assert.match(answer.words.map((word) => word.text).join(' '), /^Answer/);
  if (native) {
    assertSameWords(answer.words,
                    pdfContents(bookPdf('--size=12x9', '--elevation=60', '--paper=a4', '--answers',
                                        'abc')).words.filter((w, n, all) => n >= all.length / 2));
  }
});

// Each page of two PDFs rendered by poppler at 300 dpi: the black dots of
// each with none of the other's within a point (4 dots), and the black dots
// of the first.
function compareRendered(pdf, other) {
  const folder = mkdtempSync(join(tmpdir(), 'tamblo-render-'));
  try {
    const pages = [pdf, other].map((bytes, n) => {
      const file = join(folder, `${n}.pdf`);
      execFileSync('sh', ['-c', 'cat > "$1"', 'sh', file], {input: bytes});
      execFileSync('pdftoppm', ['-r', '300', '-gray', file, join(folder, `page${n}`)]);
      return readdirSync(folder).filter((name) => name.startsWith(`page${n}`)).sort()
          .map((name) => pgmDots(readFileSync(join(folder, name)), 192));
    });
    assert.equal(pages[0].length, pages[1].length, 'pages');
    return pages[0].map((page, n) => compareDots(page, pages[1][n], 4));
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

test('the set\'s PDF: six seeds with their answers, four a sheet, a title and a name line, as tamblo-book lays them out', async () => {
  const page = await open('?seed=abc&level=medium');
  await page.click('#set summary');
  const seeds = ['abc', 'Maze1234', 'x', 'seed 4', 'five', '6'];
  await page.$eval('#set-seeds', (box, lines) => { box.value = lines; }, seeds.join('\n'));
  await page.select('#set-puzzles', '3d');
  await page.select('#set-per-sheet', '4');
  await page.type('#set-title', 'Class 3');
  await page.click('#set-name-line');
  await page.select('#set-paper', 'a4');
  await page.click('#save-set-pdf');
  const bytes = await downloaded('tamblo-set.pdf');
  assert.match(await page.$eval('#set-note', (note) => note.textContent), /8 sheets of 6 mazes/);
  const pdf = pdfContents(bytes);
  const text = pdf.words.map((word) => word.text).join(' ');
  seeds.forEach((seed, n) => {
    const quoted = seed.includes(' ') ? `"${seed}"` : seed;
    for (const label of [`Maze ${n + 1} · seed ${quoted} ·`, `Answer ${n + 1} · seed ${quoted} ·`]) {
      assert.ok(text.includes(label), `${label} in ${text}`);
    }
  });
  assert.equal(pdf.images.length, 6 + 6);
  if (native) {
    const book = bookPdf('--level=medium', '--answers', '--answers-per-page=4', '--title=Class 3',
                         '--name-line', '--paper=a4', ...seeds);
    assertSameWords(pdf.words, pdfContents(book).words);
    compareRendered(bytes, book).forEach(({differ, black}, n) =>
      assert.ok(differ < 0.002 * black, `sheet ${n + 1}: ${differ} of ${black} dots differ`));
  }

  // Past what the page holds: refused with the limit, before anything is drawn.
  await page.$eval('#set-random', (box) => { box.value = '1000'; });
  await page.click('#save-set-pdf');
  await until(page, () => /at most 400 pages, not 1006/.test(document.getElementById('message').textContent));
  assert.equal(await page.$eval('#set-note', (note) => note.textContent), '');
  await page.$eval('#set-random', (box) => { box.value = '0'; });
  await page.$eval('#set-seeds', (box) => { box.value = Array(140).fill('abc').join('\n'); });
  await page.click('#set-plans');
  await page.select('#set-per-sheet', '1');
  await page.click('#save-set-pdf');
  await until(page, () => /at most 400 pages, not 420:/.test(document.getElementById('message').textContent));

  // A title the sheet cannot hold is refused in the book's words.
  await page.$eval('#set-seeds', (box) => { box.value = 'abc'; });
  await page.$eval('#set-title', (box) => { box.value = 'A maze a day '.repeat(40); });
  await page.click('#save-set-pdf');
  await until(page, () => /the title is too long to print: it must fit 3 lines of 15-point/
      .test(document.getElementById('message').textContent));
  await page.$eval('#set-title', (box) => { box.value = ''; });

  // No seeds typed, two drawn at random from the book's alphabet.
  await page.$eval('#set-seeds', (box) => { box.value = ''; });
  await page.$eval('#set-random', (box) => { box.value = '2'; });
  await page.click('#set-plans');
  rmSync(join(downloads, 'tamblo-set.pdf'));
  await page.click('#save-set-pdf');
  const random = pdfContents(await downloaded('tamblo-set.pdf')).words.map((word) => word.text);
  assert.equal(random.filter((word) => /^[2-9A-HJ-NP-Za-km-z]{8}$/.test(word)).length, 4);
});

// The set panel's boxes set as `choices` says: a box's text, a list's
// value, a checkbox's tick.
async function chooseForSet(page, choices) {
  await page.evaluate((given) => {
    for (const [id, value] of Object.entries(given)) {
      const box = document.getElementById(id);
      if (box.type === 'checkbox') box.checked = value;
      else box.value = value;
      box.dispatchEvent(new Event('change', {bubbles: true}));
    }
  }, choices);
}

// Each PDF of the page's the same as tamblo-book's: its words within a
// point, its sheets' dots within a point of each other's.
function assertAsTheBook(ours, theirs, what) {
  assertSameWords(pdfContents(ours).words, pdfContents(theirs).words);
  compareRendered(ours, theirs).forEach(({differ, black}, n) =>
    assert.ok(differ < 0.002 * black, `${what}, sheet ${n + 1}: ${differ} of ${black} dots differ`));
}

test('worksheets: puzzles a sheet, instructions, page numbers, the set\'s own level and language, the answer key apart, as tamblo-book makes them', async () => {
  const page = await open('?seed=abc');
  await page.click('#set summary');
  const seeds = ['abc', 'Maze1234', 'x', 'seed 4', 'five', '6'];
  // Each document's sheets numbered on their own, "Page 1 of 2": the
  // numbers of the puzzles', and of the key's.
  const numbered = ([page, of], count) =>
    ({foot: new RegExp(`${page} \\d+ ${of} \\d+`, 'g'),
      feet: Array.from({length: count}, (_, n) => `${page} ${n + 1} ${of} ${count}`)});
  for (const {choices, book, numbers, first, none = []} of [
    {choices: {'set-level': 'medium', 'set-puzzles-per-sheet': '4', 'set-per-sheet': '2',
               'set-instructions': 'Find the way from Start to Finish',
               'set-page-numbers': true, 'set-key': true},
     book: ['--level=medium', '--puzzles-per-page=4', '--answers', '--answers-per-page=2',
            '--instructions=Find the way from Start to Finish', '--page-numbers', ...seeds],
     numbers: [numbered(['Page', 'of'], 2), numbered(['Page', 'of'], 3)],
     first: [/^Find the way from Start to Finish Maze 1 · seed abc · 16 x 12 · 40° Maze 2 /,
             /^Answer 1 · seed abc · 16 x 12 · 40° Answer 2 /],
     // The puzzles without their answers, the key without the puzzles.
     none: [/Answer/, /Maze \d/]},
    {choices: {'set-level': 'easy', 'set-puzzles-per-sheet': '2', 'set-answers': false,
               'set-key': false, 'set-language': 'de', 'set-paper': 'a4',
               'set-instructions': ''},
     book: ['--level=easy', '--puzzles-per-page=2', '--language=de', '--page-numbers',
            '--paper=a4', ...seeds.slice(0, 3)],
     numbers: [numbered(['Seite', 'von'], 4)], first: [/^Labyrinth 1 · /]},
  ]) {
    await page.$eval('#set-seeds', (box, lines) => { box.value = lines; },
                     book.filter((arg) => !arg.startsWith('--')).join('\n'));
    await chooseForSet(page, choices);
    for (const name of readdirSync(downloads)) rmSync(join(downloads, name));
    await page.click('#save-set-pdf');
    await until(page, () => /^The set's PDF/.test(document.getElementById('set-note').textContent));
    const pdfs = [await downloaded('tamblo-set.pdf')];
    if (numbers.length > 1) pdfs.push(await downloaded('tamblo-set-key.pdf'));
    pdfs.forEach((pdf, n) => {
      const text = pdfContents(pdf).words.map((word) => word.text).join(' ');
      assert.deepEqual(text.match(numbers[n].foot), numbers[n].feet, text);
      assert.match(text, first[n]);
      if (none[n]) assert.doesNotMatch(text, none[n]);
    });
    if (native) {
      const theirs = bookPdfs(book, pdfs.length > 1);
      assertAsTheBook(pdfs[0], theirs.set, 'the puzzles');
      if (pdfs.length > 1) assertAsTheBook(pdfs[1], theirs.key, 'the key');
    }
  }

  // The book's refusals, in its words, before anything is drawn.
  for (const [choices, refusal] of [
    [{'set-key': true, 'set-answers': false, 'set-plans': false},
     /the answer key apart needs the answers or the plans/],
    [{'set-key': false, 'set-instructions': 'Find the way out '.repeat(40)},
     /the instructions are too long to print: they must fit 3 lines of 15-point/],
  ]) {
    await chooseForSet(page, choices);
    await page.click('#save-set-pdf');
    await until(page, (expected) => new RegExp(expected).test(
        document.getElementById('message').textContent), refusal.source);
  }
});

// The picture on the first screen of a desktop's window and of a phone's,
// and no finding of axe-core's that is serious or critical on either.
const kAxe = readFileSync(join(import.meta.dirname, '..', 'node_modules', 'axe-core', 'axe.min.js'),
                          'utf8');

test('the picture is the page on a desktop and a phone, axe-core finds nothing serious, the keyboard reaches every control', async () => {
  const {page} = guarded;
  for (const {width, height, share, across} of [
    {width: 1280, height: 800, share: 0.4, across: 0},
    {width: 390, height: 844, share: 0, across: 0.9},
  ]) {
    await page.setViewport({width, height});
    await open('?seed=abc');
    const box = await page.$eval('#fitted', (canvas) => {
      const {left, top, right, bottom} = canvas.getBoundingClientRect();
      return {left, top, right, bottom, scrolled: document.documentElement.scrollWidth};
    });
    const size = `${width} x ${height}`;
    const seen = (Math.min(box.bottom, height) - box.top) / (box.bottom - box.top);
    assert.ok(seen >= 0.5, `${size}: ${seen} of the picture on the first screen`);
    assert.ok((box.right - box.left) * (box.bottom - box.top) >= share * width * height,
              `${size}: the picture ${JSON.stringify(box)}`);
    assert.ok(box.right - box.left >= across * width, `${size}: ${box.right - box.left} wide`);
    assert.ok(box.scrolled <= width, `${size}: ${box.scrolled} px across, a sideways scroll`);
    await page.evaluate(kAxe);
    const findings = await page.evaluate(async () => {
      const {violations} = await window.axe.run(document);
      return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.nodes.map((node) => node.target).join(', ')}`);
    });
    assert.deepEqual(findings, [], size);
  }
  // The picture's text alternative is its label.
  assert.equal(await page.$eval('#view', (view) => view.getAttribute('aria-label')),
               'Maze 1 · seed abc');

  // The keyboard reaches every control, the set's too, in the page's order.
  await page.click('#set summary');
  const controls = await page.$$eval('input, select, textarea, button, summary',
                                     (all) => all.map((control) => control.id || control.tagName));
  const reached = [];
  await page.focus('#seed');
  for (let n = 0; n < controls.length + 1; n++) {
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
    await page.keyboard.press('Tab');
  }
  const seen = reached.filter((id) => controls.includes(id));
  assert.deepEqual([...new Set(seen)], controls.slice(controls.indexOf('seed')));
});

test('the first load, the service worker\'s files with it, is at most 150 KB gzipped; the PDF writer is not in it', async () => {
  const {page} = guarded;
  const asked = new Set();
  page.on('request', (request) => asked.add(new URL(request.url()).pathname));
  await open('?seed=abc');
  await until(page, () => navigator.serviceWorker.controller !== null);
  // What the page asks for, and what its service worker fetches to keep,
  // which the page's requests do not show.
  const kept = JSON.parse(/const kFiles = (\[.*\]);/.exec(readFileSync(join(kSite, 'sw.js'), 'utf8'))[1]);
  const files = [...asked, ...kept, 'sw.js'].map((path) => path.replace(/^\.?\//, ''))
      .map((file) => file || 'index.html');
  for (const needed of ['index.html', 'app.js', 'worker.js', 'tamblo.wasm', 'icon-192.png']) {
    assert.ok(files.includes(needed), `${needed} not among ${files}`);
  }
  assert.ok(!files.includes('pdf.js') && !files.includes('DejaVuSans.ttf'), files.join(' '));
  const bytes = [...new Set(files)].reduce((sum, file) =>
    sum + gzipSync(readFileSync(join(kSite, file)), {level: 9}).length, 0);
  assert.ok(bytes <= 150 * 1000, `${bytes} bytes gzipped`);
});

test('the tilt redraws as the slider moves, the newest position winning, then the exact page', async () => {
  const page = await open('?seed=abc');
  // The slider moved a degree a frame, down to 10 and up to 80 and back to 60.
  const moves = [...Array(21).keys()].map((n) => 30 - n)
      .concat([...Array(70).keys()].map((n) => 11 + n), [...Array(20).keys()].map((n) => 79 - n));
  await page.evaluate(async (positions) => {
    const slider = document.getElementById('elevation');
    for (const degrees of positions) {
      slider.value = String(degrees);
      slider.dispatchEvent(new Event('input', {bubbles: true}));
      await new Promise(requestAnimationFrame);
    }
  }, moves);
  await until(page, () => document.body.dataset.tilted === '60');
  // The worker's own time for each frame, which the machine's load does not
  // lengthen as much as the time between frames: 30 frames a second or more.
  const times = await page.evaluate(() =>
    performance.getEntriesByName('tamblo:tilt').map((entry) => entry.duration));
  times.sort((one, other) => one - other);
  const median = times[Math.floor(times.length / 2)];
  assert.ok(times.length > 10 && median <= 1000 / 30,
            `${times.length} frames, the median drawn in ${median} ms`);
  assert.equal(await page.$eval('#elevation-shown', (shown) => shown.textContent), '60°');

  // Fifty positions at once: the one being drawn and the newest, no more.
  const before = times.length;
  await page.evaluate(() => {
    const slider = document.getElementById('elevation');
    for (let degrees = 20; degrees < 70; degrees++) {
      slider.value = String(degrees);
      slider.dispatchEvent(new Event('input', {bubbles: true}));
    }
  });
  await until(page, () => document.body.dataset.tilted === '69');
  const burst = await page.evaluate(() => performance.getEntriesByName('tamblo:tilt').length);
  assert.ok(burst - before <= 2, `${burst - before} frames for one move`);

  // Let go: the exact page of the position, named in the address.
  await page.$eval('#elevation', (slider) =>
    slider.dispatchEvent(new Event('change', {bubbles: true})));
  await showing(page, '?seed=abc&elevation=69');
  const exact = await shownSha256(page);
  await open('?seed=abc&elevation=69');
  assert.equal(await shownSha256(page), exact);
});

test('a browser without WebAssembly is told so', async () => {
  const {page} = guarded;
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(() => document.getElementById('message').textContent !== '');
  assert.match(await page.$eval('#message', (m) => m.textContent), /needs WebAssembly/);
});

// Last, since it stops the server.
test('installable and offline: the manifest and its icons, and with no server a reload draws a new seed', async () => {
  const page = await open('?seed=abc');
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.display, 'standalone');
  assert.match(manifest.name, /tamblo/);
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  for (const size of [192, 512]) {
    const {src} = manifest.icons.find((icon) => icon.sizes === `${size}x${size}`);
    const bytes = await page.evaluate(async (url) =>
      Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer())), src);
    const png = decode(Uint8Array.from(bytes));
    assert.deepEqual([png.width, png.height], [size, size], src);
  }
  await until(page, () => navigator.serviceWorker.controller !== null);

  await server.stop();
  const {sha256: drawn} = await enterSeed(page, 'Maze1234');
  assert.equal(drawn, kSha256OfMaze1234);
  await page.click('#save-pcl');
  assert.equal(sha256(await downloaded('TAMBLO.LST')), kSha256OfMaze1234);
  await page.click('#save-png');
  assert.equal(decode(await downloaded('tamblo-Maze1234.png')).width, 3300);
  const pdf = await page.pdf({format: 'a4', preferCSSPageSize: true});
  assert.ok(pdf.length > 10000);
  // Reloaded with nothing to answer it, the page comes from the service
  // worker's cache and draws a new seed.
  await page.reload();
  await settled(page);
  await page.click('#new-seed');
  await until(page, () => /^\?seed=[2-9A-HJ-NP-Za-km-z]{8}$/.test(document.body.dataset.shown));
});
