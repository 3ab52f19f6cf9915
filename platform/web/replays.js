// The page's replays: every game played here is kept in this browser, and any replay (a
// link, a file, a game from the list) is watched in the game's canvas.
//
// Keeping: the game's kit records the run (platform/web/web_recorder.h) and hands the page
// its journal piece by piece (Module.onKelmoJournal): the header at the start, a batch every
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
// index.html loads it after touch.js and fit.js, before page.js, which starts it.
(function () {
  'use strict';
  var DB_NAME = 'kelmo';
  var DB_VERSION = 1;
  var JOURNAL = 'journal';   // the pieces of runs' journals: { id, seq, bytes, frames, score, hash, at }
  var REPLAYS = 'replays';   // replay files: { id, name, playedAt, score, frames, hash, bytes }
  var LOCK = 'kelmo-journal-';
  // A piece handed over as the page is hidden or closed is kept in localStorage too, whose
  // writes are done before the call returns: IndexedDB's may not finish before the page goes.
  // Key: TAIL + id + ' ' + seq.
  var TAIL = 'kelmo-tail-';
  // Without Web Locks a journal is taken for one a closed page left only when nothing was
  // added to it for this long.
  var STALE_MS = 60 * 60 * 1000;

  var root = document.documentElement;
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  var lineBox = document.getElementById('replay-line');
  var lineText = document.getElementById('replay-text');
  var toggle = document.getElementById('games-toggle');
  var panel = document.getElementById('games');
  var note = document.getElementById('games-note');
  var list = document.getElementById('games-list');
  var openButton = document.getElementById('games-open');
  var fileInput = document.getElementById('games-file');

  var Module = null;
  var resume = null;
  var runtime = false;      // the game's runtime is up
  var mode = '';            // 'play' or 'watch' while a run goes on
  var db = null;
  var dbState = 'opening';  // then 'open' or 'refused'
  var dbWaiting = [];       // called with the database (or null) once it is open or refused
  var memory = [];          // the replays kept when there is no database
  var journal = null;       // the journal of the game being played
  var watched = null;       // the replay watched last: { bytes, link, label }
  var waitingFile = null;   // a file opened before the runtime was up
  var records = [];         // the list as shown
  var leaving = false;      // the page is being hidden or closed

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

  function concat(pieces) {
    var size = 0;
    pieces.forEach(function (piece) { size += piece.length; });
    var bytes = new Uint8Array(size);
    var at = 0;
    pieces.forEach(function (piece) { bytes.set(piece, at); at += piece.length; });
    return bytes;
  }

  function hashWords(hex) {
    return [parseInt(hex.slice(0, 8), 16) >>> 0, parseInt(hex.slice(8, 16), 16) >>> 0];
  }

  // --- the database ------------------------------------------------------------------

  function whenDb(then) {
    if (dbState === 'opening') dbWaiting.push(then);
    else then(db);
  }

  function settle(state) {
    dbState = state;
    var waiting = dbWaiting;
    dbWaiting = [];
    waiting.forEach(function (then) { then(db); });
    render();
    takeLeftJournals();
  }

  function openDatabase() {
    var request;
    try {
      request = window.indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      settle('refused');
      return;
    }
    request.onupgradeneeded = function () {
      var d = request.result;
      if (!d.objectStoreNames.contains(JOURNAL)) d.createObjectStore(JOURNAL, { keyPath: ['id', 'seq'] });
      if (!d.objectStoreNames.contains(REPLAYS)) d.createObjectStore(REPLAYS, { keyPath: 'id' });
    };
    request.onsuccess = function () {
      db = request.result;
      // Another page of a newer build upgrades the database: let it.
      db.onversionchange = function () { db.close(); db = null; };
      // What the game recorded while the database opened.
      if (journal) journal.pieces.forEach(function (piece, seq) { putPiece(journal, seq, piece); });
      settle('open');
    };
    request.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      settle('refused');
    };
  }

  function store(name, write) {
    return db.transaction(name, write ? 'readwrite' : 'readonly').objectStore(name);
  }

  function all(name, then) {
    var request = store(name, false).getAll();
    request.onsuccess = function () { then(request.result || []); };
    request.onerror = function () { then([]); };
  }

  function journalRange(id) {
    return IDBKeyRange.bound([id, 0], [id, Infinity]);
  }

  function putPiece(j, seq, bytes) {
    if (leaving) keepTail(j, seq, bytes);
    if (!db) return;
    try {
      store(JOURNAL, true).put({ id: j.id, seq: seq, bytes: bytes, frames: j.frames, score: j.score, hash: j.hash,
                                 at: Date.now() });
    } catch (e) {
      console.warn('kelmo: a piece of this game\'s journal is not kept: ' + e);
    }
  }

  // Keeps a replay and lets its journal go, in one transaction; then() once it is done.
  function keepReplay(record, then) {
    whenDb(function (d) {
      if (!d) {
        memory.push(record);
        then(true);
        return;
      }
      var started = performance.now();
      var tx;
      try {
        tx = d.transaction([REPLAYS, JOURNAL], 'readwrite');
        tx.objectStore(REPLAYS).put(record);
        tx.objectStore(JOURNAL).delete(journalRange(record.id));
      } catch (e) {
        memory.push(record);
        then(false);
        return;
      }
      tx.oncomplete = function () {
        api.keepMs = performance.now() - started;
        then(true);
      };
      tx.onerror = tx.onabort = function () {
        // Kept for this page at least (a full quota, say).
        memory.push(record);
        then(false);
      };
    });
  }

  function dropJournal(id) {
    dropTails(id);
    if (db) {
      try { store(JOURNAL, true).delete(journalRange(id)); } catch (e) { /* gone with the database */ }
    }
  }

  // --- the pieces kept as the page went -------------------------------------------------

  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }

  function keepTail(j, seq, bytes) {
    var local = storage();
    if (!local) return;
    try {
      local.setItem(TAIL + j.id + ' ' + seq, JSON.stringify({
        id: j.id, seq: seq, frames: j.frames, score: j.score, hash: j.hash, at: Date.now(),
        bytes: btoa(String.fromCharCode.apply(null, bytes))
      }));
    } catch (e) { /* full or refused: IndexedDB may have it */ }
  }

  // The pieces kept in localStorage, as IndexedDB holds them.
  function tails() {
    var local = storage();
    var found = [];
    if (!local) return found;
    try {
      for (var i = 0; i < local.length; ++i) {
        var key = local.key(i);
        if (key.indexOf(TAIL) !== 0) continue;
        var piece = JSON.parse(local.getItem(key));
        piece.bytes = Uint8Array.from(atob(piece.bytes), function (c) { return c.charCodeAt(0); });
        found.push(piece);
      }
    } catch (e) { /* a piece that is not ours: the others still count */ }
    return found;
  }

  function dropTails(id) {
    var local = storage();
    if (!local) return;
    try {
      var keys = [];
      for (var i = 0; i < local.length; ++i) {
        if (local.key(i).indexOf(TAIL + id + ' ') === 0) keys.push(local.key(i));
      }
      keys.forEach(function (key) { local.removeItem(key); });
    } catch (e) { /* refused */ }
  }

  // --- recording ----------------------------------------------------------------------

  function newId() {
    return Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10);
  }

  // The kit's journal, piece by piece (web_recorder.h).
  function onJournal(kind, bytes, frames, score, hash) {
    if (kind === 'start') {
      journal = { id: newId(), pieces: [bytes], frames: frames, score: score, hash: hash, release: null };
      holdLock(journal);
      putPiece(journal, 0, bytes);
      return;
    }
    if (!journal) return;
    journal.frames = frames;
    journal.score = score;
    journal.hash = hash;
    if (kind === 'batch') {
      journal.pieces.push(bytes);
      putPiece(journal, journal.pieces.length - 1, bytes);
    } else if (kind === 'end') {
      var ended = journal;
      journal = null;
      // Out of the kit's call before the kit is called again.
      Promise.resolve().then(function () { keepJournal(ended); });
    }
  }

  function holdLock(j) {
    if (!(navigator.locks && navigator.locks.request)) return;
    try {
      navigator.locks.request(LOCK + j.id, function () {
        return new Promise(function (resolve) { j.release = resolve; });
      }).catch(function () {});
    } catch (e) { /* no locks here */ }
  }

  // A journal as a replay: the kit's answer, or { error }.
  function replayOf(pieces, frames, score, hash) {
    var words = hashWords(hash);
    return ask('_kelmo_replay_of_journal', concat(pieces), [frames, score, words[0], words[1]]);
  }

  function recordOf(id, made) {
    return { id: id, name: made.name, playedAt: made.playedAt, score: made.score, frames: made.frames, hash: made.hash,
             bytes: made.bytes };
  }

  function keepJournal(j) {
    var made = replayOf(j.pieces, j.frames, j.score, j.hash);
    if (made.error) {
      tell('This game\'s replay is not kept: ' + made.error, 'bad');
      dropJournal(j.id);
      if (j.release) j.release();
      return;
    }
    keepReplay(recordOf(j.id, made), function () {
      dropTails(j.id);
      if (j.release) j.release();
      render();
    });
  }

  // Journals left by pages that were closed: each becomes a replay, up to its last piece
  // that follows from those before it.
  function takeLeftJournals() {
    if (!offered() || !db) return;
    all(JOURNAL, function (pieces) {
      var byId = {};
      pieces.concat(tails()).forEach(function (piece) {
        var own = byId[piece.id] = byId[piece.id] || [];
        if (!own.some(function (kept) { return kept.seq === piece.seq; })) own.push(piece);
      });
      Object.keys(byId).forEach(function (id) {
        if (journal && journal.id === id) return;
        var own = byId[id].sort(function (a, b) { return a.seq - b.seq; });
        if (navigator.locks && navigator.locks.request) {
          navigator.locks.request(LOCK + id, { ifAvailable: true }, function (lock) {
            return lock ? takeJournal(id, own) : null;
          }).catch(function () {});
        } else if (Date.now() - own[own.length - 1].at > STALE_MS) {
          takeJournal(id, own);
        }
      });
    });
  }

  function takeJournal(id, pieces) {
    var whole = [];
    while (whole.length < pieces.length && pieces[whole.length].seq === whole.length) whole.push(pieces[whole.length]);
    var last = whole[whole.length - 1];
    if (!last || last.frames === 0) {
      dropJournal(id);
      return null;
    }
    var made = replayOf(whole.map(function (piece) { return piece.bytes; }), last.frames, last.score, last.hash);
    if (made.error) {
      console.warn('kelmo: a game a closed page left is not kept: ' + made.error);
      dropJournal(id);
      return null;
    }
    return new Promise(function (resolve) {
      keepReplay(recordOf(id, made), function () {
        dropTails(id);
        render();
        resolve();
      });
    });
  }

  // What the batch holds goes to the page now: it may never run again.
  function flush() {
    if (mode !== 'play' || !offered()) return;
    leaving = true;
    try {
      Module._kelmo_recording_flush();
    } finally {
      leaving = false;
    }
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
    tell('', '');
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
    tell('', '');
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
      tell(capital(line), /match the file/.test(line) ? 'good' : 'bad');
    } else {
      tell(capital(title.replace(/^Kelmo - /, '')), '');
    }
  }

  function onRefused(line) {
    mode = '';
    setWatching(false);
    var label = watched && watched.label;
    tell('This replay cannot be played: ' + (label ? label + ': ' : '') + line, 'bad', [button('Play a game', play)]);
    offerToPlay('This replay cannot be played.');
  }

  function onNote(line) {
    tell(line, 'bad');
  }

  // No run: the stage offers one.
  function offerToPlay(text, extra) {
    while (message.firstChild) message.removeChild(message.firstChild);
    var box = document.createElement('div');
    var p = document.createElement('p');
    p.textContent = text;
    box.appendChild(p);
    box.appendChild(button('Play a game', play, 'again'));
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
      offerToPlay('The replay has stopped.', again ? button('Watch it again', function () {
        watch(again.bytes, again.link, again.label);
      }, 'again') : null);
      return true;
    }
    // A game: kept as soon as the kit has made its replay; the list shows it.
    showList(true);
    return false;
  }

  // --- the line below the picture ------------------------------------------------------

  function button(text, action, className) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    if (className) b.className = className;
    b.addEventListener('click', action);
    return b;
  }

  // A line of text (never markup) with buttons after it; '' hides it.
  function tell(text, kind, buttons) {
    while (lineBox.lastChild !== lineText) lineBox.removeChild(lineBox.lastChild);
    lineText.textContent = text;
    lineBox.className = kind || '';
    (buttons || []).forEach(function (b) { lineBox.appendChild(document.createTextNode(' ')); lineBox.appendChild(b); });
    lineBox.hidden = !text;
  }

  // --- the list -------------------------------------------------------------------------

  function two(n) {
    return (n < 10 ? '0' : '') + n;
  }

  function dateOf(record) {
    var d = new Date(record.playedAt * 1000);
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' +
        two(d.getMinutes());
  }

  function lengthOf(record) {
    var seconds = Math.round(record.frames / 60);
    return Math.floor(seconds / 60) + ':' + two(seconds % 60);
  }

  function render() {
    var shown = function (found) {
      records = found.concat(memory).sort(function (a, b) {
        return b.playedAt - a.playedAt || (a.id < b.id ? 1 : a.id > b.id ? -1 : 0);
      });
      while (list.firstChild) list.removeChild(list.firstChild);
      records.forEach(function (record) { list.appendChild(item(record)); });
      toggle.textContent = 'Games (' + records.length + ')';
      note.textContent = dbState === 'refused'
        ? 'This browser does not let the page keep games (a private window, or the page inside another site): ' +
          'the games played here are kept only until the page closes.'
        : records.length ? '' : 'No games kept yet: every game played here is kept.';
      note.hidden = !note.textContent;
    };
    if (db) all(REPLAYS, shown);
    else if (dbState !== 'opening') shown([]);
  }

  function item(record) {
    var li = document.createElement('li');
    li.className = 'game';
    li.setAttribute('data-id', record.id);
    var what = dateOf(record) + ', score ' + record.score;
    [['game-when', dateOf(record)], ['game-score', 'score ' + record.score], ['game-length', lengthOf(record)]]
        .forEach(function (field) {
          var span = document.createElement('span');
          span.className = field[0];
          span.textContent = field[1];
          li.appendChild(span);
        });
    var actions = document.createElement('span');
    actions.className = 'game-actions';
    [['Watch', 'watch'], ['Share', 'share'], ['Download', 'download'], ['Delete', 'delete']].forEach(function (a) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = a[0];
      b.setAttribute('data-action', a[1]);
      b.setAttribute('aria-label', a[0] + ' the game of ' + what);
      actions.appendChild(b);
    });
    li.appendChild(actions);
    return li;
  }

  function recordWith(id) {
    for (var i = 0; i < records.length; ++i) {
      if (records[i].id === id) return records[i];
    }
    return null;
  }

  function onListClick(e) {
    var b = e.target.closest ? e.target.closest('button[data-action]') : null;
    var li = b && b.closest('li');
    var record = li && recordWith(li.getAttribute('data-id'));
    if (!record) return;
    var action = b.getAttribute('data-action');
    if (action === 'watch') watch(record.bytes, false, 'The game of ' + dateOf(record));
    else if (action === 'share') share(record);
    else if (action === 'download') download(record);
    else if (action === 'delete') remove(record);
  }

  function linkOf(record) {
    var made = ask('_kelmo_replay_link', record.bytes, []);
    return made.link ? location.href.split('#')[0].split('?')[0] + made.link : '';
  }

  function share(record) {
    var link = linkOf(record);
    if (!link) return;
    if (navigator.share) {
      navigator.share({ title: 'A game of Kelmo, score ' + record.score, url: link }).then(function () {
        tell('Shared the link to the game of ' + dateOf(record) + '.', 'good');
      }, function (error) {
        if (!error || error.name !== 'AbortError') copy(link, record);
      });
      return;
    }
    copy(link, record);
  }

  function copy(link, record) {
    var byHand = function () {
      var field = document.createElement('input');
      field.type = 'text';
      field.readOnly = true;
      field.value = link;
      field.setAttribute('aria-label', 'The link to the game');
      tell('Copy the link to the game of ' + dateOf(record) + ':', '', [field]);
      field.select();
    };
    if (!(navigator.clipboard && navigator.clipboard.writeText)) {
      byHand();
      return;
    }
    navigator.clipboard.writeText(link).then(function () {
      api.copied = link;
      tell('Copied the link to the game of ' + dateOf(record) + ' (' + link.length + ' characters): ' +
           'whoever opens it watches the game.', 'good');
    }, byHand);
  }

  function download(record) {
    var url = URL.createObjectURL(new Blob([record.bytes], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = record.name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function remove(record) {
    memory = memory.filter(function (kept) { return kept.id !== record.id; });
    var done = function () {
      tell('Deleted the game of ' + dateOf(record) + '.', '');
      render();
    };
    if (!db) {
      done();
      return;
    }
    var tx = db.transaction(REPLAYS, 'readwrite');
    tx.objectStore(REPLAYS).delete(record.id);
    tx.oncomplete = done;
    tx.onerror = done;
  }

  function showList(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    root.classList.toggle('games-open', open);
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
      tell(file.name + ': cannot be read: ' + error, 'bad');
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
    Module.onKelmoJournal = onJournal;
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
    openDatabase();

    // The list's buttons do not take the keyboard from the game when clicked; Tab (which
    // the game does not use) leaves the canvas for them.
    panel.addEventListener('mousedown', function (e) {
      if (e.target.closest && e.target.closest('button')) e.preventDefault();
    });
    toggle.addEventListener('mousedown', function (e) { e.preventDefault(); });
    window.addEventListener('keydown', function (e) {
      if (e.key === 'Tab' && e.target === canvas) e.stopImmediatePropagation();
    }, true);
    toggle.addEventListener('click', function () { showList(panel.hidden); });
    list.addEventListener('click', onListClick);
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
      toggle.hidden = true;
      return;
    }
    takeLeftJournals();
    if (waitingFile) {
      var file = waitingFile;
      waitingFile = null;
      setTimeout(function () { openFile(file); }, 0);
    }
  }

  var api = window.KelmoReplays = {
    start: start,
    ready: ready,
    ended: ended,
    // For the page's tests: the time the last replay took to be kept (ms), the last link
    // copied, and the list as shown.
    keepMs: null,
    copied: '',
    records: function () { return records; }
  };
})();
