// How fast the page answers and how much it weighs: a benchmark, not a
// test. In headless Chromium on the built site, for 50 seeds typed into the
// box, the time from the Enter key's event to the first frame on the screen
// after the page is drawn (the page's own measure "tamblo:shown"), and the
// time the module took to draw it; then the site's files gzipped, as a
// static host would send them, the first load's apart from what comes on
// demand.
//
//   node web/bench/page_speed.mjs
import {readFileSync, readdirSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {guardedPage, kSite, launchBrowser, startServer} from '../test/chromium.mjs';

const kSeeds = 50;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const server = await startServer();
const {browser, close} = await launchBrowser(server.origin);
try {
  const {page} = await guardedPage(browser, server.origin);
  await page.goto(`${server.origin}/?seed=abc`);
  await page.waitForFunction(() => performance.getEntriesByName('tamblo:shown').length === 1);
  const shown = [];
  for (let n = 0; n < kSeeds; n++) {
    await page.$eval('#seed', (box, seed) => { box.value = seed; }, `bench${n}`);
    await page.focus('#seed');
    await page.keyboard.press('Enter');
    await page.waitForFunction((count) =>
        performance.getEntriesByName('tamblo:shown').length === count, {}, n + 2);
  }
  const durations = (name) => page.evaluate((entries) =>
      performance.getEntriesByName(entries).map((entry) => entry.duration), name);
  shown.push(...(await durations('tamblo:shown')).slice(1));
  const drawn = (await durations('tamblo:drawn')).slice(1);
  console.log(`Enter to the page on the screen, median of ${kSeeds} seeds: ` +
              `${median(shown).toFixed(1)} ms (fastest ${Math.min(...shown).toFixed(1)}, ` +
              `slowest ${Math.max(...shown).toFixed(1)}); ` +
              `the module's drawing ${median(drawn).toFixed(1)} ms of it`);
} finally {
  await close();
  await server.stop();
}

// The first load is what the service worker keeps (the files the page
// needs to draw) and the worker itself; the rest (the PDF's writer and
// face, the large icon) comes when it is asked for.
const kept = JSON.parse(/const kFiles = (\[.*\]);/.exec(readFileSync(join(kSite, 'sw.js'), 'utf8'))[1])
    .filter((file) => file !== './').concat('sw.js');
const totals = {first: 0, later: 0};
for (const name of readdirSync(kSite).sort()) {
  const bytes = readFileSync(join(kSite, name));
  const packed = gzipSync(bytes, {level: 9}).length;
  const when = kept.includes(name) ? 'first' : 'later';
  totals[when] += packed;
  console.log(`  ${name.padEnd(22)} ${String(bytes.length).padStart(7)} bytes, ` +
              `${String(packed).padStart(6)} gzipped${when === 'later' ? ', on demand' : ''}`);
}
console.log(`the first load gzipped: ${(totals.first / 1024).toFixed(1)} KiB; ` +
            `on demand: ${(totals.later / 1024).toFixed(1)} KiB`);
