// The page's replays: every game played here is kept in this browser, and any replay (a
// link, a file, a game from the list) is watched in the game's canvas.
//
// Keeping: the game's kit records the run (platform/web/web_recorder.h) and hands the page
// its journal piece by piece (Module.onKelmoJournal): the header at the start, a batch half a second in and then every
// five seconds of frames, each with the score and state hash its last frame came to. The
// pieces go to IndexedDB as they come, and the page asks the kit for what it holds when it
// is hidden or closed (kept in localStorage as well, whose writes cannot be cut short), so
// a closed tab loses at most its last few seconds. When the run
// ends, its journal becomes a replay file (the kit's codec makes it: web_replays.h) kept in
// IndexedDB with its date, score and length, and the journal goes. A journal that a closed
// page left behind becomes a replay at the next start, once no live page holds it (Web
// Locks: each page holds a lock on its own journal). A browser that refuses IndexedDB keeps
// the games played in memory until the page closes, and the list says so.
//
// Watching: a replay in the address (#r=...; the part after # never reaches a server), a
// file opened or dropped on the page, or a game from the list, played by the kit's watcher
// (web_watch.h) with the desktop's keys; on a phone, touch controls that send those keys
// stand in for the game's. Replays come from strangers: only the kit's codec reads them,
// files and links are cut at its caps before they are read, and what the page shows of
// them is text, never markup.
//
// Here: the runs (a game played, a replay watched), the replays opened from files and links,
// and the page's start; the kept games are replays_store.js's, their list and the line below
// the picture replays_list.js's. index.html loads it after those two, touch.js and fit.js,
// before page.js, which starts it.
(function () {
  'use strict';
  var K = window.KelmoReplays = window.KelmoReplays || {};
  var Module = null;
  var resume = null;
  var runtime = false;      // the game's runtime is up
  var mode = '';            // 'play' or 'watch' while a run goes on
  var watched = null;       // the replay watched last: { bytes, link, label }
  var waitingFile = null;   // a file opened before the runtime was up

  var root = document.documentElement;
  var message = document.getElementById('message');
  var openButton = document.getElementById('games-open');
  var fileInput = document.getElementById('games-file');

  // --- the game's kit ---------------------------------------------------------------

  // The game offers replays (the bench's bare program does not).
  function offered() {
    return runtime && typeof Module._kelmo_watch === 'function';
  }

  // Hands bytes to the kit and calls it; the kit answers in Module.kelmoAnswer.
  function ask(name, bytes, args) {
    Module.kelmoBytes = bytes;
    Module.kelmoAnswer = null;
    try {
      Module[name].apply(null, args || []);
    } finally {
      Module.kelmoBytes = null;
    }
    return Module.kelmoAnswer || { error: 'no answer from the game' };
  }

  function ascii(text) {
    return new TextEncoder().encode(text);
  }

  // What the batch holds goes to the page now: it may never run again.
  function flush() {
    if (mode !== 'play' || !offered()) return;
    K.store.whileLeaving(function () { Module._kelmo_recording_flush(); });
  }

  // --- watching -----------------------------------------------------------------------

  function setWatching(on) {
    root.classList.toggle('watching', on);
  }

  function stopRun() {
    if (mode) Module._kelmo_stop();
    mode = '';
  }

  function clearAddress() {
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
  }

  // Watches a replay: a file's bytes, or a link's text (link true). label names it in a
  // refusal ('' for the page's address).
  function watch(bytes, link, label) {
    if (!offered()) return;
    stopRun();
    watched = { bytes: bytes, link: link, label: label };
    mode = 'watch';
    setWatching(true);
    K.list.tell('', '');
    Module.kelmoBytes = bytes;
    var started = Module._kelmo_watch(link ? 1 : 0);
    Module.kelmoBytes = null;
    if (started === 0) {
      resume();
    } else if (started !== 2) {
      mode = '';
      setWatching(false);
    }
  }

  function play() {
    if (!offered()) return;
    stopRun();
    clearAddress();
    setWatching(false);
    K.list.tell('', '');
    mode = 'play';
    if (Module._kelmo_play() === 0) resume();
    else mode = '';
  }

  function capital(text) {
    return text.charAt(0).toUpperCase() + text.slice(1);
  }

  // The watcher's title and, at the end, how the replay came out (web_watch.h).
  function onWatch(title, line, frame, frames) {
    document.title = title;
    if (line) {
      K.list.tell(capital(line), /match the file/.test(line) ? 'good' : 'bad');
    } else {
      K.list.tell(capital(title.replace(/^Kelmo - /, '')), '');
    }
  }

  function onRefused(line) {
    mode = '';
    setWatching(false);
    var label = watched && watched.label;
    K.list.tell('This replay cannot be played: ' + (label ? label + ': ' : '') + line, 'bad', [K.list.button('Play a game', play)]);
    offerToPlay('This replay cannot be played.');
  }

  function onNote(line) {
    K.list.tell(line, 'bad');
  }

  // No run: the stage offers one.
  function offerToPlay(text, extra) {
    while (message.firstChild) message.removeChild(message.firstChild);
    var box = document.createElement('div');
    var p = document.createElement('p');
    p.textContent = text;
    box.appendChild(p);
    box.appendChild(K.list.button('Play a game', play, 'again'));
    if (extra) box.appendChild(extra);
    message.appendChild(box);
    message.hidden = false;
  }

  // Called by page.js when a run has ended by itself (Esc, the window closed): true when
  // the page's message is said here.
  function ended() {
    var was = mode;
    mode = '';
    if (was === 'watch') {
      setWatching(false);
      var again = watched;
      offerToPlay('The replay has stopped.', again ? K.list.button('Watch it again', function () {
        watch(again.bytes, again.link, again.label);
      }, 'again') : null);
      return true;
    }
    // A game: kept as soon as the kit has made its replay; the list shows it.
    K.list.showList(true);
    return false;
  }

  // --- files ----------------------------------------------------------------------------

  // A file is cut at the codec's cap before it is read: a larger one is refused with the
  // codec's line without being read whole.
  function openFile(file) {
    if (!runtime) {
      waitingFile = file;
      return;
    }
    if (!offered()) return;
    var cut = file.slice(0, Module._kelmo_replay_size_cap() + 1);
    var read = cut.arrayBuffer ? cut.arrayBuffer() : new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () { resolve(reader.result); };
      reader.onerror = function () { reject(reader.error); };
      reader.readAsArrayBuffer(cut);
    });
    read.then(function (buffer) {
      watch(new Uint8Array(buffer), false, file.name);
    }, function (error) {
      K.list.tell(file.name + ': cannot be read: ' + error, 'bad');
    });
  }

  function hasFiles(e) {
    return e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types || [], 'Files') >= 0;
  }

  // --- start ------------------------------------------------------------------------------

  // Before the game's runtime loads: the page's first run (a replay when the address holds
  // one), the kit's callbacks, the database, the list's controls.
  function start(module, resumeRun) {
    Module = module;
    resume = resumeRun;
    Module.onKelmoJournal = K.store.onJournal;
    Module.onKelmoWatch = onWatch;
    Module.onKelmoReplayRefused = onRefused;
    Module.onKelmoWatchNote = onNote;
    if (location.hash.indexOf('#r=') === 0) {
      Module.kelmoFirstRun = 'link';
      Module.kelmoBytes = ascii(location.hash);
      watched = { bytes: Module.kelmoBytes, link: true, label: '' };
      mode = 'watch';
      setWatching(true);
    } else {
      mode = 'play';
    }
    K.store.open();

    K.list.start();
    openButton.addEventListener('click', function () { fileInput.click(); });
    fileInput.addEventListener('change', function () {
      if (fileInput.files && fileInput.files[0]) openFile(fileInput.files[0]);
      fileInput.value = '';
    });
    document.addEventListener('dragover', function (e) {
      if (hasFiles(e)) e.preventDefault();
    });
    document.addEventListener('drop', function (e) {
      if (!hasFiles(e)) return;
      e.preventDefault();
      if (e.dataTransfer.files[0]) openFile(e.dataTransfer.files[0]);
    });
    // A link pasted into the address of an open page.
    window.addEventListener('hashchange', function () {
      if (location.hash.indexOf('#r=') === 0) watch(ascii(location.hash), true, '');
    });
    document.addEventListener('visibilitychange', function () { if (document.hidden) flush(); });
    window.addEventListener('pagehide', flush);
  }

  // The game's runtime is up (and its first run about to start).
  function ready() {
    runtime = true;
    if (!offered()) {
      mode = '';
      K.list.hide();
      return;
    }
    K.store.takeLeftJournals();
    if (waitingFile) {
      var file = waitingFile;
      waitingFile = null;
      setTimeout(function () { openFile(file); }, 0);
    }
  }

  K.run = { offered: offered, ask: ask, watch: watch };
  K.start = start;
  K.ready = ready;
  K.ended = ended;
  // For the page's tests: the time the last replay took to be kept (ms, K.keepMs), the last
  // link copied (K.copied), and the list as shown.
  K.records = function () { return K.list.records(); };
})();
