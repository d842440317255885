// The page's service worker: it keeps a copy of every file of the page, so that the page opens
// and plays without the network after a first visit, and can be installed as an app.
'use strict';

const copies = 'shellduel-page';
const files = [
  './', 'index.html', 'page.js', 'controls.js', 'mirror.js', 'speaker-worklet.js', 'speaker-samples.js',
  'shellduel.js', 'shellduel.wasm', 'manifest.webmanifest', 'icon-32.png', 'icon-256.png', 'icon.svg',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(copies).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

// The network first, so that a new build is seen at once, and the copy kept, for next time;
// without the network, the copy. The address's options are the game's, not another file.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) {
    return;
  }
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      caches.open(copies).then((cache) => cache.put(new URL(request.url).pathname, copy));
    }
    return response;
  }).catch(() => caches.match(new URL(request.url).pathname, {ignoreSearch: true}).then((copy) => copy || Response.error())));
});
