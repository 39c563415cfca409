// The page module draws the program's pages, byte for byte: run under node
// on the built site (build/web/site, or TAMBLO_SITE).
//
//   - always: the pages of tests/known_good.txt, by size and SHA-256;
//   - with TAMBLO_NATIVE naming the native build's bin/ folder: every seed
//     of scripts/seed-list against the page tamblo writes for it, a few
//     seeds' answer and plan pages against tamblo-book's (without labels),
//     and the PNG, dot for dot and at 300 dpi, against tamblo-view's.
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

// The page of a seed line, taken by the program's rules.
function pageOf(line, {answer = false, plan = false} = {}) {
  const seed = tamblo.takeSeed(Buffer.from(line, 'latin1')).seed.slice();
  const page = tamblo.drawPage({seed, answer, plan});
  assert.equal(page.error, undefined);
  return {pcl: page.pcl.slice(), dots: page.dots.slice(), width: page.width,
          height: page.height, rowBytes: page.rowBytes};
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

// tamblo-book's set of `seeds`, puzzles first, without labels: its pages.
function bookPages(folder, seeds) {
  execFileSync(join(native, 'tamblo-book'),
               ['--answers', '--plan', '--no-labels', '--pcl=set.lst', '--', ...seeds],
               {cwd: folder, stdio: 'ignore'});
  return readFileSync(join(folder, 'set.lst'));
}

test('answer and plan pages as tamblo-book draws them', nativeOnly, () => {
  const seeds = ['abc', '', 'Maze1234', 'zz top'];
  inTemporaryFolder((folder) => {
    const pages = [];
    for (const kind of [{}, {answer: true}, {answer: true, plan: true}]) {
      for (const seed of seeds) pages.push(pageOf(seed, kind).pcl);
    }
    const joined = Buffer.concat(pages.flatMap((pcl, n) =>
        n === 0 ? [pcl] : [Buffer.from([0x0c, 0x1b, 0x45]), pcl]));
    assert.ok(joined.equals(bookPages(folder, seeds)));
  });
});

test('the PNG: the page dot for dot at 300 dpi, as tamblo-book writes it', nativeOnly, () => {
  inTemporaryFolder((folder) => {
    const page = pageOf('abc', {answer: true});
    const png = decode(encodePagePng(page));
    execFileSync(join(native, 'tamblo-book'), ['--answers', '--no-labels', '--png=page-%d.png', 'abc'],
                 {cwd: folder, stdio: 'ignore'});
    const theirs = decode(readFileSync(join(folder, 'page-2.png')));
    assert.equal(png.width, 3296);
    assert.equal(png.height, 2550);
    assert.equal(png.depth, 1);
    assert.equal(png.channels, 1);
    assert.deepEqual(png.resolution, {x: 11811, y: 11811, unit: 1});
    assert.deepEqual(png.resolution, theirs.resolution);
    assert.ok(Buffer.from(png.data).equals(Buffer.from(theirs.data)));
  });
});
