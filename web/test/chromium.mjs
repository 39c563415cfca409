// What the browser tests and the benchmark share: the site's server on
// 127.0.0.1 at a free port, stopped by its process id, and Debian's
// Chromium, headless, kept from every network but that server.
//
// Chromium calls home by itself (updates, sync, safe browsing, field
// trials) even when the page asks for nothing. Its background networking,
// component updates and sync are turned off, its proxy is a port on
// 127.0.0.1 that nothing listens on, and only the server's own address
// bypasses it (the implicit bypass of every loopback address removed first),
// so nothing can leave the machine. Each page also records any request that
// is not for the server, for the test to fail on. It only watches: a page
// that intercepts requests stalls its worker's now and then (the module's
// .wasm asked for and never answered), more often the busier the machine.
import {spawn} from 'node:child_process';
import {mkdtemp, rm} from 'node:fs/promises';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

const here = fileURLToPath(new URL('.', import.meta.url));
export const kSite = process.env.TAMBLO_SITE ?? join(here, '..', '..', 'build', 'web', 'site');
const kChromium = process.env.TAMBLO_CHROMIUM ?? '/usr/bin/chromium';

// The server, started as a child process; resolves once it listens.
export async function startServer() {
  const child = spawn(process.execPath, [join(here, '..', 'serve.mjs'), kSite],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const lines = createInterface({input: child.stdout});
  const origin = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`the server ended with ${code}`)));
    lines.once('line', (line) => resolve(new URL(line).origin));
  });
  let running = true;
  child.once('exit', () => { running = false; });
  const stop = async () => {
    if (!running) return;
    const ended = new Promise((resolve) => child.once('exit', resolve));
    process.kill(child.pid, 'SIGTERM');
    await ended;
  };
  return {origin, stop};
}

// A port on 127.0.0.1 that nothing listens on: taken from the system, then
// let go.
async function closedPort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const {port} = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// `downloads`: the folder a download lands in, under its own name.
export async function launchBrowser(origin, downloads) {
  const profile = await mkdtemp(join(tmpdir(), 'tamblo-chromium-'));
  const server = new URL(origin);
  const args = [
    '--headless=new',
    `--user-data-dir=${profile}`,
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-default-apps',
    '--disable-extensions',
    '--disable-domain-reliability',
    '--disable-client-side-phishing-detection',
    '--disable-breakpad',
    '--no-first-run',
    '--no-default-browser-check',
    '--no-pings',
    '--metrics-recording-only',
    '--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication',
    `--proxy-server=http://127.0.0.1:${await closedPort()}`,
    `--proxy-bypass-list=<-loopback>;${server.host}`,
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: kChromium,
    args,
    defaultViewport: {width: 1280, height: 900},
    downloadBehavior: downloads ? {policy: 'allow', downloadPath: downloads} : undefined,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      await rm(profile, {recursive: true, force: true});
    },
  };
}

// A page that notes every request but the server's (the browser's proxy
// keeps them from leaving), with every console error and uncaught
// exception, the worker's included.
export async function guardedPage(browser, origin) {
  const page = await browser.newPage();
  const strayRequests = [];
  const errors = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/') &&
        !url.startsWith('data:')) {
      strayRequests.push(url);
    }
  });
  const noteConsole = (message) => {
    if (message.type() === 'error') errors.push(message.text());
  };
  page.on('console', noteConsole);
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('workercreated', (worker) => worker.on('console', noteConsole));
  return {page, strayRequests, errors};
}
