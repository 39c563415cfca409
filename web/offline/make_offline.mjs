// The site's parts for installing it and using it offline, made once the
// rest of the site is built: its icons, 192 and 512 pixels square, drawn
// from the page's own picture by the module; its web app manifest; and its
// service worker, whose cache is named by a digest of every file it keeps,
// so that any change to the site makes a new cache and the old one goes.
//
//   node web/offline/make_offline.mjs SITE
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {encode} from 'fast-png';

const here = fileURLToPath(new URL('.', import.meta.url));
const site = process.argv[2];
if (!site) throw new Error('usage: node make_offline.mjs SITE');

// The files the page needs to draw a maze, kept by the service worker when
// it is installed. The PDF's writer and face, and the large icon, which the
// browser fetches when the site is installed, are kept once first asked for.
const kKept = [
  './', 'index.html', 'style.css', 'app.js', 'address.js', 'choices.js', 'controls.js', 'dom.js',
  'downloads.js', 'seed_bytes.js', 'view.js', 'worker_client.js', 'worker.js', 'tamblo.js',
  'tamblo.wasm', 'png.js', 'manifest.webmanifest', 'icon-192.png',
];

const kThemeColour = '#1a5fb4';

// The easy level's maze of a fixed seed, as the page draws it: its dots.
async function iconPage() {
  const createTamblo = createRequire(import.meta.url)(join(site, 'tamblo.js'));
  const tamblo = await createTamblo({wasmBinary: readFileSync(join(site, 'tamblo.wasm'))});
  const easy = tamblo.mazeChoices().levels.find((level) => level.name === 'easy');
  const page = tamblo.drawPage({seed: 'tamblo', answer: false, plan: false, doors: false,
                                columns: easy.columns, rows: easy.rows,
                                elevation: easy.elevation});
  if ('error' in page) throw new Error(page.error);
  return {width: page.width, height: page.height, rowBytes: page.rowBytes,
          dots: page.dots.slice()};
}

const isBlack = (page, x, y) => (page.dots[y * page.rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;

// The square round the picture's ink, a twentieth of its side to spare.
function inkSquare(page) {
  let [left, top, right, bottom] = [page.width, page.height, -1, -1];
  for (let y = 0; y < page.height; y++) {
    for (let x = 0; x < page.width; x++) {
      if (!isBlack(page, x, y)) continue;
      [left, top] = [Math.min(left, x), Math.min(top, y)];
      [right, bottom] = [Math.max(right, x), Math.max(bottom, y)];
    }
  }
  const side = Math.ceil(Math.max(right - left, bottom - top) * 1.05);
  return {left: Math.round((left + right - side) / 2), top: Math.round((top + bottom - side) / 2),
          side};
}

// The square `size` pixels across, each the share of white dots under it
// as one of 16 greys (4 bits a pixel: the file stays small), on white.
function icon(page, square, size) {
  const grey = new Uint8Array(size * size / 2);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const [x0, x1] = [px, px + 1].map((p) => square.left + Math.floor(p * square.side / size));
      const [y0, y1] = [py, py + 1].map((p) => square.top + Math.floor(p * square.side / size));
      let black = 0;
      let all = 0;
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          all++;
          if (x >= 0 && y >= 0 && x < page.width && y < page.height) black += isBlack(page, x, y);
        }
      }
      // Lines a dot wide thinned by the reduction are darkened to show.
      const level = Math.round(15 * Math.max(0, 1 - 3 * black / Math.max(1, all)));
      grey[(py * size + px) >> 1] |= px % 2 === 0 ? level << 4 : level;
    }
  }
  return encode({width: size, height: size, data: grey, depth: 4, channels: 1});
}

function manifest() {
  return JSON.stringify({
    name: 'tamblo: a maze from a seed',
    short_name: 'tamblo',
    description: 'A maze from a seed, printed as the program prints it.',
    start_url: './',
    scope: './',
    display: 'standalone',
    theme_color: kThemeColour,
    background_color: '#ffffff',
    icons: [192, 512].map((size) => ({src: `icon-${size}.png`, sizes: `${size}x${size}`,
                                      type: 'image/png', purpose: 'any'})),
  }, null, 2) + '\n';
}

const page = await iconPage();
const square = inkSquare(page);
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), icon(page, square, size));
writeFileSync(join(site, 'manifest.webmanifest'), manifest());

const digest = createHash('sha256');
for (const file of kKept.filter((name) => name !== './')) {
  digest.update(file).update(readFileSync(join(site, file)));
}
const version = digest.digest('hex').slice(0, 16);
const worker = readFileSync(join(here, 'service_worker.js'), 'utf8')
    .replace("'@VERSION@'", JSON.stringify(version))
    .replace("['@FILES@']", JSON.stringify(kKept));
writeFileSync(join(site, 'sw.js'), worker);
