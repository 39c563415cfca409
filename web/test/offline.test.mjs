// The service worker's cache follows the site: its name is a digest of the
// files it keeps, so a site changed in any of them is a new cache (and the
// old one is deleted when the new worker takes over), and every file it
// keeps is one the site has.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {kSite} from './chromium.mjs';

const kMaker = fileURLToPath(new URL('../offline/make_offline.mjs', import.meta.url));

const worker = (site) => {
  const text = readFileSync(join(site, 'sw.js'), 'utf8');
  return {version: JSON.parse(/const kVersion = ("[^"]*");/.exec(text)[1]),
          files: JSON.parse(/const kFiles = (\[.*\]);/.exec(text)[1])};
};

test('the cache is named by the site: a changed file is a new version, the same site the same', () => {
  const site = mkdtempSync(join(tmpdir(), 'tamblo-site-'));
  try {
    cpSync(kSite, site, {recursive: true});
    execFileSync(process.execPath, [kMaker, site]);
    const first = worker(site);
    assert.match(first.version, /^[0-9a-f]{16}$/);
    for (const file of first.files) assert.ok(file === './' || existsSync(join(site, file)), file);
    execFileSync(process.execPath, [kMaker, site]);
    assert.equal(worker(site).version, first.version);
    appendFileSync(join(site, 'style.css'), '\n');
    execFileSync(process.execPath, [kMaker, site]);
    assert.notEqual(worker(site).version, first.version);
  } finally {
    rmSync(site, {recursive: true, force: true});
  }
});
