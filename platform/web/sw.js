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
var PLAIN = [PAGE, 'manifest.webmanifest', 'kelmo-192.png'];
// Kept when first asked for, not at install: a first visit never loads them, and on a phone
// network each is a second's worth of bytes (the licences, the install's large icons).
var ON_DEMAND = ['LICENSES.txt', 'kelmo-512.png', 'kelmo-maskable-512.png'];
// How long the page waits for the network before this build's copy is shown.
var NETWORK_WAIT_MS = 5000;

// The copy the browser already holds when there is one: the page registers this worker
// only after the game's first frame, when it has loaded every file it needs, so a first
// visit fetches each file once. A file the browser did not keep is fetched.
function keep(cache, url) {
  return fetch(new Request(url, { cache: 'force-cache', credentials: 'same-origin' })).then(function (response) {
    if (!response.ok) throw new Error('could not keep ' + url + ': HTTP ' + response.status);
    return cache.put(url, response);
  });
}

// The page the browser opened, under this build's page name: it came as the folder's
// address, as index.html, or either with a query. Only the browser's own copy is taken here (a copy from another
// build fails the build check below and is fetched afresh).
function keepPage(cache) {
  var own = new URL(PAGE, self.registration.scope).href;
  var held = function (url) {
    return fetch(new Request(url, { cache: 'only-if-cached', mode: 'same-origin', credentials: 'same-origin' }))
      .then(function (response) {
        if (!response.ok) throw new Error('not held');
        return response.clone().text().then(function (text) {
          if (text.indexOf('content="' + BUILD + '"') < 0) throw new Error('another build');
          return response;
        });
      });
  };
  // The addresses the open pages came from (a query such as ?renderer= is part of the
  // address the browser keeps), then the folder's and index.html.
  return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (clients) {
    var urls = clients.map(function (client) { return client.url.split('#')[0]; })
      .concat([self.registration.scope, own]);
    var first = urls.reduce(function (found, url) {
      return found.catch(function () { return held(url); });
    }, Promise.reject(new Error('none')));
    return first.then(function (response) { return cache.put(own, response); }, function () { return keep(cache, own); });
  });
}

self.addEventListener('install', function (event) {
  var files = PLAIN.filter(function (name) { return name !== PAGE; })
    .concat(VERSIONED.map(function (name) { return name + '?b=' + BUILD; }));
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all([keepPage(cache)].concat(files.map(function (name) {
      return keep(cache, new URL(name, self.registration.scope).href);
    })));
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

// From the network; the files kept on demand are put in this build's cache as they pass.
function fetchAndKeep(request) {
  var path = new URL(request.url).pathname;
  var name = path.slice(path.lastIndexOf('/') + 1);
  return fetch(request).then(function (response) {
    if (response.ok && ON_DEMAND.indexOf(name) >= 0 && new URL(request.url).search === '') {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { return cache.put(request, copy); }).catch(function () {});
    }
    return response;
  });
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
  event.respondWith(caches.match(request).then(function (hit) { return hit || fetchAndKeep(request); }));
});
