// The page's offline cache (a service worker): every file of the page is kept on the first visit,
// and then served from the cache, with the headers it came with (so an isolated page stays
// isolated offline). The build puts the cache's name and its list of files in.
'use strict';
const CACHE = '@CACHE_NAME@';
const FILES = ['@CACHE_FILES@'];

self.addEventListener('install', event => {
    event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES.concat(['./']))).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
    event.waitUntil(caches.keys()
        .then(names => Promise.all(names.filter(name => name !== CACHE).map(name => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
    if (event.request.method !== 'GET') return;
    event.respondWith(caches.match(event.request, {ignoreSearch: true}).then(hit => hit || fetch(event.request)));
});
