// @ts-check
// The site's service worker: the files the page needs, kept in a cache named
// by the site's version (a digest of those files, written in when the site
// is built), so that the page opens and draws with no network. A new site
// is a new worker: it fills its own cache, then deletes every other. Each
// request is answered from the cache first; a page address with its seed
// (?seed=abc) is the page's own file. What is not kept (the PDF's writer and
// face) is fetched, and kept once it has been.
'use strict';

const kVersion = '@VERSION@';
const kFiles = ['@FILES@'];
const kCache = `tamblo-${kVersion}`;

const worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));

worker.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
      .then(() => worker.skipWaiting()));
});

worker.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== kCache)
                                        .map((name) => caches.delete(name))))
      .then(() => worker.clients.claim()));
});

/** @param {Request} request */
async function answer(request) {
  const cache = await caches.open(kCache);
  const kept = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
  if (kept) return kept;
  const fetched = await fetch(request);
  if (fetched.ok && new URL(request.url).origin === location.origin) {
    await cache.put(request, fetched.clone());
  }
  return fetched;
}

worker.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(answer(event.request));
});
