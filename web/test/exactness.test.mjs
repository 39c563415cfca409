// The page module draws the program's pages, byte for byte: run under node
// on the built site (build/web/site, or TAMBLO_SITE).
//
//   - always: the pages of tests/known_good.txt, by size and SHA-256;
//   - with TAMBLO_NATIVE naming the native build's bin/ folder: every seed
//     of scripts/seed-list against the page tamblo writes for it; a few
//     seeds' pages and sets of every kind, at a few sizes and views, against
//     tamblo-book's without labels; Start's and Finish's arrows and the
//     places of their words against tamblo-book's labelled pages; and the
//     PNG, dot for dot and at 300 dpi, against tamblo-book's.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {decode} from 'fast-png';

import {encodePagePng} from '../png/page_png.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = join(here, '..', '..');
const site = process.env.TAMBLO_SITE ?? join(root, 'build', 'web', 'site');
const native = process.env.TAMBLO_NATIVE;

const createTamblo = createRequire(import.meta.url)(join(site, 'tamblo.js'));
// Node's fetch takes no file paths: the module gets its bytes handed over.
const tamblo = await createTamblo({wasmBinary: readFileSync(join(site, 'tamblo.wasm'))});

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

const seedOf = (line) => tamblo.takeSeed(Buffer.from(line, 'latin1')).seed.slice();
const kProgramScene = {columns: 32, rows: 24, elevation: 30};

// The page of a seed line, taken by the program's rules: the program's own
// unless `choices` say otherwise.
function pageOf(line, choices = {}) {
  const page = tamblo.drawPage({seed: seedOf(line), answer: false, plan: false, doors: false,
                                ...kProgramScene, ...choices});
  assert.equal(page.error, undefined);
  return {pcl: page.pcl.slice(), dots: page.dots.slice(), width: page.width,
          height: page.height, rowBytes: page.rowBytes, words: page.words};
}

function knownGoodPages() {
  const pages = [];
  for (const line of readFileSync(join(root, 'tests', 'known_good.txt'), 'latin1').split('\n')) {
    const match = /^"([^"]*)"\s+TAMBLO\.LST\s+(\d+)\s+([0-9a-f]{64})$/.exec(line);
    if (match) pages.push({seed: match[1], size: Number(match[2]), sha256: match[3]});
  }
  return pages;
}

test('the pages of the known-good table', () => {
  const pages = knownGoodPages();
  assert.ok(pages.length >= 3);
  for (const {seed, size, sha256: expected} of pages) {
    const {pcl} = pageOf(seed);
    assert.equal(pcl.length, size, `seed "${seed}"`);
    assert.equal(sha256(pcl), expected, `seed "${seed}"`);
  }
});

test('the seed line by the program\'s rules', () => {
  const cases = [
    ['abcdefghij', 'abcdefgh', true],
    ['ab\x08c', 'ac', false],
    ['\tab\x01c\x7f', 'ab', false],
    ['x\r\nyz', 'x', false],
    ['caf\xc3\xa9\x7f!', 'caf!', false],
    ['', '', false],
  ];
  for (const [line, seed, cut] of cases) {
    const taken = tamblo.takeSeed(Buffer.from(line, 'latin1'));
    assert.equal(Buffer.from(taken.seed).toString('latin1'), seed, JSON.stringify(line));
    assert.equal(taken.cut, cut, JSON.stringify(line));
  }
});

function inTemporaryFolder(work) {
  const folder = mkdtempSync(join(tmpdir(), 'tamblo-exact-'));
  try {
    return work(folder);
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

const nativeOnly = {skip: native ? false : 'TAMBLO_NATIVE names no native build'};

test('every seed of the seed list as tamblo writes it', nativeOnly, () => {
  const seeds = execFileSync(join(root, 'scripts', 'seed-list'), {encoding: 'latin1'})
      .split('\n').slice(0, -1);
  assert.equal(seeds.length, 300);
  inTemporaryFolder((folder) => {
    for (const seed of seeds) {
      execFileSync(join(native, 'tamblo'), {cwd: folder, input: Buffer.from(seed + '\n', 'latin1'),
                                            stdio: ['pipe', 'ignore', 'inherit']});
      const expected = readFileSync(join(folder, 'TAMBLO.LST'));
      const {pcl} = pageOf(seed);
      assert.ok(expected.equals(pcl), `seed ${JSON.stringify(seed)}`);
    }
  });
});

test('a size or view outside the book\'s limits is refused', () => {
  const {smallest, largest, lowestElevation, highestElevation} = tamblo.mazeChoices();
  const seed = seedOf('abc');
  for (const scene of [{columns: smallest.columns - 1}, {rows: largest.rows + 1},
                       {elevation: lowestElevation - 1}, {elevation: highestElevation + 1}]) {
    const page = tamblo.drawPage({seed, answer: false, plan: false, doors: false,
                                  ...kProgramScene, ...scene});
    assert.match(page.error, /a maze has 4 to 64 columns and 3 to 48 rows, seen from 10 to 80/);
    const set = tamblo.drawSet([seed], {...kProgramScene, ...scene, puzzles: '3d',
                                        answers: false, plans: false, interleaved: false});
    assert.match(set.error, /a maze has/);
  }
});

test('a set past what the page holds is refused before anything is drawn', () => {
  const pages = tamblo.setPageLimit;
  assert.ok(pages >= 100, `${pages}`);
  const options = {...kProgramScene, puzzles: '3d', answers: true, plans: false,
                   interleaved: false};
  // Two pages a seed: one seed more than half the limit is a page too many.
  const seeds = Array.from({length: pages / 2 + 1}, (_, k) => seedOf(`s${k}`));
  const set = tamblo.drawSet(seeds, options);
  assert.equal(set.error, `a set drawn here holds at most ${pages} pages, not ${pages + 2}: ` +
                          'draw it in parts, or with tamblo-book');
  assert.ok(!('pcl' in set));
});

// A face of fixed measures, for sheets laid out as the page measures its own.
const face = {line: (size) => ({ascent: 0.93 * size, descent: 0.24 * size}),
              advance: (text, size) => 0.6 * size * text.length,
              ink: (text, size) => ({left: 0, top: -Math.ceil(0.73 * size),
                                     width: Math.ceil(0.6 * size * text.length),
                                     height: Math.ceil(0.73 * size)})};

test('the book\'s set: the answer key\'s sheets apart, and each choice the book refuses in its words', () => {
  const book = {level: '', ...kProgramScene, puzzles: '3d', answers: true, plans: false,
                interleaved: true, answersPerSheet: 1, puzzlesPerSheet: 1, title: '',
                instructions: '', nameLine: false, pageNumbers: true, language: 'en', key: true,
                paper: 'letter'};
  const seeds = ['abc', 'x', 'y'].map(seedOf);
  // Interleaved, each maze's puzzle then its answer; the key takes the answers.
  assert.deepEqual(tamblo.planBookSet(seeds, book, face),
                   {sheets: 6, inKey: [false, true, false, true, false, true]});
  assert.deepEqual(tamblo.planBookSet(seeds, {...book, key: false}, face).inKey, Array(6).fill(false));
  // Each document counts its own pages.
  tamblo.planBookSet(seeds, book, face);
  const feet = [0, 1, 2, 3, 4, 5].map((index) => tamblo.bookSheet(index, face).texts.at(-1).text);
  assert.deepEqual(feet, ['Page 1 of 3', 'Page 1 of 3', 'Page 2 of 3', 'Page 2 of 3',
                          'Page 3 of 3', 'Page 3 of 3']);
  for (const [choice, refusal] of [
    [{level: 'tricky'}, 'the level is easy, medium or hard, not tricky'],
    [{puzzles: 'flat'}, 'the puzzles are 3d, plan or both, not flat'],
    [{puzzlesPerSheet: 9}, 'a sheet holds 1, 2, 4 or 6 puzzles, not 9'],
    [{answersPerSheet: 3}, 'a sheet holds 1, 2, 4, 6 or 9 answers, not 3'],
    [{language: 'xx'}, 'the language is en, fr, de, es, it, nl, pt or pl, not xx'],
    [{answers: false}, 'the answer key apart needs the answers or the plans: without them the ' +
                       'set has no answers for it'],
    [{paper: 'legal'}, 'the paper is letter, a4 or a5, not legal'],
    [{level: '', columns: 3}, 'a maze has 4 to 64 columns and 3 to 48 rows, seen from 10 to 80 ' +
                              'degrees up'],
  ]) {
    assert.deepEqual(tamblo.planBookSet(seeds, {...book, ...choice}, face), {error: refusal});
  }
  // A level's maze is the level's, whatever the size given with it.
  assert.equal(tamblo.planBookSet(seeds, {...book, level: 'easy', columns: 3}, face).sheets, 6);
  assert.match(tamblo.bookSheet(0, face).texts[0].text, /· 8 x 6 · 45°$/);
});

test('the page\'s size, and the sheet on each paper the book prints on and no other', () => {
  const {width, height, dotsPerInch} = tamblo.pageSize();
  const page = pageOf('abc');
  assert.deepEqual([width, height, dotsPerInch], [page.width, page.height, 300]);
  assert.equal(page.dots.length, page.rowBytes * height);
  const papers = tamblo.papers();
  assert.deepEqual(papers.map(({name, dots, points}) => [name, dots.width, dots.height,
                                                         Math.round(points.width * 100)]),
                   [['letter', 3300, 2550, 79200], ['a4', 3507, 2480, 84189],
                    ['a5', 2480, 1748, 59528]]);
  const options = {seed: seedOf('abc'), answer: false, plan: false, doors: true, ...kProgramScene};
  for (const {name, dots, points} of papers) {
    const sheet = tamblo.layOutSheet({...options, paper: name}, true, face);
    assert.deepEqual([sheet.sheetWidth, sheet.sheetHeight, sheet.points], [dots.width, dots.height,
                                                                         points], name);
    assert.deepEqual(sheet.texts.map(({text}) => text), ['Maze 1 · seed abc', 'Start', 'Finish']);
    const [picture] = sheet.pictures;
    assert.ok(picture.left >= 120 && picture.left + picture.width <= dots.width - 120, name);
  }
  assert.equal(tamblo.layOutSheet({...options, paper: 'legal'}, true, face).error,
               'the paper is letter, a4 or a5, not legal');
});

test('the label of each kind of page, and the seed quoted, as the book words them', () => {
  const options = {seed: seedOf('a b'), answer: false, plan: false, doors: false, ...kProgramScene};
  const cases = [
    [{}, 'Maze 1 · seed "a b"'],
    [{answer: true}, 'Answer 1 · seed "a b"'],
    [{plan: true, columns: 12, rows: 9}, 'Plan maze 1 · seed "a b" · 12 x 9'],
    [{plan: true, answer: true, elevation: 60}, 'Plan answer 1 · seed "a b"'],
    [{answer: true, elevation: 60}, 'Answer 1 · seed "a b" · 60°'],
  ];
  for (const [choices, text] of cases) {
    const label = tamblo.pageLabel({...options, ...choices});
    assert.equal(label.text, text);
    assert.deepEqual([label.left, label.baseline, label.size], [150, 170, 64], text);
  }
  assert.equal(tamblo.quotedSeed(Buffer.from('a"\\\xe9', 'latin1')), '"a\\"\\\\\\xE9"');
  assert.deepEqual(tamblo.doorWords(), {start: 'Start', finish: 'Finish', size: 64});
});

// What tamblo-book writes in `folder` for `args`, its pages placed as the
// program places its page, as `file`.
function bookFile(folder, args, file) {
  execFileSync(join(native, 'tamblo-book'), ['--layout=program', ...args],
               {cwd: folder, stdio: 'ignore'});
  return readFileSync(join(folder, file));
}

const joinedPages = (pages) => Buffer.concat(pages.flatMap((pcl, n) =>
    n === 0 ? [pcl] : [Buffer.from([0x0c, 0x1b, 0x45]), pcl]));

// The sizes and views the book's pages are compared at: the program's, the
// levels', the smallest and largest, the lowest and steepest.
const bookScenes = [
  {args: [], scene: kProgramScene},
  {args: ['--level=easy'], scene: {columns: 8, rows: 6, elevation: 45}},
  {args: ['--size=12x9', '--elevation=60'], scene: {columns: 12, rows: 9, elevation: 60}},
  {args: ['--size=4x3', '--elevation=10'], scene: {columns: 4, rows: 3, elevation: 10}},
  {args: ['--size=64x48', '--elevation=80'], scene: {columns: 64, rows: 48, elevation: 80}},
];

test('every kind of page and set, at every size and view, as tamblo-book draws them', nativeOnly,
     () => {
  const seeds = ['abc', '', 'zz top'];
  inTemporaryFolder((folder) => {
    for (const {args, scene} of bookScenes) {
      // Puzzles first: the pictures, the plans, the answers, the plans' answers.
      const pages = [];
      for (const kind of [{}, {plan: true}, {answer: true}, {answer: true, plan: true}]) {
        for (const seed of seeds) pages.push(pageOf(seed, {...scene, ...kind}).pcl);
      }
      const book = bookFile(folder, [...args, '--puzzle=both', '--answers', '--no-labels',
                                     '--pcl=set.lst', '--', ...seeds], 'set.lst');
      assert.ok(joinedPages(pages).equals(book), args.join(' '));
      const set = tamblo.drawSet(seeds.map(seedOf), {...scene, puzzles: 'both', answers: true,
                                                      plans: false, interleaved: false});
      assert.ok(Buffer.from(set.pcl).equals(book), `the set ${args.join(' ')}`);
    }
    // The set's other choices: the plan puzzles alone, the plans, interleaved.
    const {args, scene} = bookScenes[2];
    const book = bookFile(folder, [...args, '--puzzle=plan', '--plan', '--order=interleaved',
                                   '--no-labels', '--pcl=set.lst', '--', ...seeds], 'set.lst');
    const set = tamblo.drawSet(seeds.map(seedOf), {...scene, puzzles: 'plan', answers: false,
                                                    plans: true, interleaved: true});
    assert.ok(Buffer.from(set.pcl).equals(book));
  });
});

// The black dots of a page's rows of bits (1 black), or of a 1-bit PNG's (0 black).
const isBlackDot = ({dots, rowBytes}, x, y) => ((dots[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1) === 1;
const pngAsDots = (png) => ({rowBytes: png.width / 8, dots: png.data.map((byte) => ~byte & 0xff)});

test('Start and Finish: the book\'s arrows, and its words where the module places them',
     nativeOnly, () => {
  inTemporaryFolder((folder) => {
    for (const {args, choices} of [
      {args: [], choices: {}},
      {args: ['--level=easy'], choices: {columns: 8, rows: 6, elevation: 45}},
      {args: ['--puzzle=plan'], choices: {plan: true}},
    ]) {
      const plain = pageOf('abc', choices);
      const marked = pageOf('abc', {...choices, doors: true});
      const labelled = pngAsDots(decode(bookFile(folder, [...args, '--png=page-%d.png', 'abc'],
                                                 'page-1.png')));
      // The arrows are black dots over the picture, and the book's page has
      // them all; what it has besides is its label and the words.
      let arrows = 0;
      const words = [];
      for (let y = 0; y < 2550; y++) {
        for (let x = 0; x < 3296; x++) {
          const [p, m, l] = [plain, marked, labelled].map((page) => isBlackDot(page, x, y));
          assert.ok(!p || m, `a dot of the picture lost at ${x}, ${y}`);
          assert.ok(!m || l, `a dot the book has not at ${x}, ${y}`);
          if (m && !p) arrows++;
          if (l && !m) words.push([x, y]);
        }
      }
      assert.ok(arrows > 1000, `${args}: only ${arrows} dots of arrows`);
      // Each word's ink touches its mark's corner on the side the module gives.
      for (const mark of ['start', 'finish']) {
        const {column, row, left, above} = marked.words[mark];
        const near = words.filter(([x, y]) => (left ? x <= column && x > column - 400
                                                    : x >= column && x < column + 400) &&
                                              (above ? y <= row && y > row - 100
                                                     : y >= row && y < row + 100));
        assert.ok(near.length > 500, `${args} ${mark}: no word at its place`);
        const xs = near.map(([x]) => x);
        const ys = near.map(([, y]) => y);
        const [inkX, inkY] = [left ? Math.max(...xs) : Math.min(...xs),
                              above ? Math.max(...ys) : Math.min(...ys)];
        assert.ok(Math.abs(inkX - column) <= 1 && Math.abs(inkY - row) <= 1,
                  `${args} ${mark}: the word's corner at ${inkX}, ${inkY}, not ${column}, ${row}`);
      }
    }
  });
});

test('the PNG: the page dot for dot at 300 dpi, as tamblo-book writes it', nativeOnly, () => {
  inTemporaryFolder((folder) => {
    const page = pageOf('abc', {answer: true, columns: 12, rows: 9, elevation: 60});
    const png = decode(encodePagePng(page));
    const theirs = decode(bookFile(folder, ['--size=12x9', '--elevation=60', '--answers',
                                            '--no-labels', '--png=page-%d.png', 'abc'],
                                   'page-2.png'));
    assert.equal(png.width, 3296);
    assert.equal(png.height, 2550);
    assert.equal(png.depth, 1);
    assert.equal(png.channels, 1);
    assert.deepEqual(png.resolution, {x: 11811, y: 11811, unit: 1});
    assert.deepEqual(png.resolution, theirs.resolution);
    assert.ok(Buffer.from(png.data).equals(Buffer.from(theirs.data)));
  });
});
