// The service worker: the game starts again with the network gone, and a new build is
// taken whole or not at all.
//
// tools/web/build.sh writes the build's id (a hash of its files) below. The page asks for
// its scripts, styles and game files with ?b=<id> (index.html, page.js), so one build's files can
// never stand in for another's. The page itself comes from the network while there is
// one, and from this build's copy when there is none: a new page loads its own build's
// files from the network even while an older worker still runs, and this worker, being a
// changed file, installs beside it and takes over. Only this origin is ever fetched.
'use strict';

var BUILD = '@KELMO_BUILD@';
var CACHE = 'kelmo-' + BUILD;
var PAGE = 'index.html';
// The page's scripts and styles, as index.html names them (tools/web/build.sh writes them
// here), and the game.
var VERSIONED = '@KELMO_PAGE_FILES@'.split(' ').concat(['kelmo.js', 'kelmo.wasm', 'kelmo.data']);
var PLAIN = [PAGE, 'manifest.webmanifest', 'kelmo-192.png', 'kelmo-512.png', 'kelmo-maskable-512.png',
  'LICENSES.txt'];
// How long the page waits for the network before this build's copy is shown.
var NETWORK_WAIT_MS = 5000;

self.addEventListener('install', function (event) {
  var files = PLAIN.concat(VERSIONED.map(function (name) { return name + '?b=' + BUILD; }));
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(files.map(function (name) { return new Request(name, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('kelmo-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

function fromCache(request) {
  return caches.match(request).then(function (hit) {
    if (!hit) throw new Error('not cached: ' + request.url);
    return hit;
  });
}

// The newest page from the network; without one (or while it keeps us waiting), this
// build's own page, which asks only for files this build keeps.
function page(request) {
  var ownPage = new URL(PAGE, self.registration.scope).href;
  var network = fetch(request.url, { cache: 'no-cache', credentials: 'same-origin' });
  var late = new Promise(function (resolve) {
    // Without a copy, the network alone decides.
    setTimeout(function () { fromCache(ownPage).then(resolve, function () {}); }, NETWORK_WAIT_MS);
  });
  return Promise.race([network, late]).catch(function () { return fromCache(ownPage); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return; // not ours: the browser handles it (the page asks for nothing of the kind)
  }
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  event.respondWith(caches.match(request).then(function (hit) { return hit || fetch(request); }));
});
