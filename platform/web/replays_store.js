// The page's kept games (replays.js says what the page does with replays): the journal of
// the game being played, kept piece by piece in IndexedDB as the kit hands it over (and in
// localStorage as the page goes), made a replay file when its run ends; the journals closed
// pages left; the replays kept. A browser that refuses IndexedDB keeps the games played in
// memory until the page closes.
//
// index.html loads it before replays_list.js and replays.js, which use it.
(function () {
  'use strict';
  var K = window.KelmoReplays = window.KelmoReplays || {};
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

  var db = null;
  var dbState = 'opening';  // then 'open' or 'refused'
  var dbWaiting = [];       // called with the database (or null) once it is open or refused
  var memory = [];          // the replays kept when there is no database
  var journal = null;       // the journal of the game being played
  var leaving = false;      // the page is being hidden or closed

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
    K.list.render();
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
        K.keepMs = performance.now() - started;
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
    return K.run.ask('_kelmo_replay_of_journal', concat(pieces), [frames, score, words[0], words[1]]);
  }

  function recordOf(id, made) {
    return { id: id, name: made.name, playedAt: made.playedAt, score: made.score, frames: made.frames, hash: made.hash,
             bytes: made.bytes };
  }

  function keepJournal(j) {
    var made = replayOf(j.pieces, j.frames, j.score, j.hash);
    if (made.error) {
      K.list.tell('This game\'s replay is not kept: ' + made.error, 'bad');
      dropJournal(j.id);
      if (j.release) j.release();
      return;
    }
    keepReplay(recordOf(j.id, made), function () {
      dropTails(j.id);
      if (j.release) j.release();
      K.list.render();
    });
  }

  // Journals left by pages that were closed: each becomes a replay, up to its last piece
  // that follows from those before it.
  function takeLeftJournals() {
    if (!K.run.offered() || !db) return;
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
        K.list.render();
        resolve();
      });
    });
  }


  // --- what the list and the runs ask -------------------------------------------------

  // The replays kept, in no order, to then().
  function replays(then) {
    if (db) all(REPLAYS, function (found) { then(found.concat(memory)); });
    else if (dbState !== 'opening') then(memory.slice());
  }

  // Deletes a kept replay; done() once it is gone.
  function forget(record, done) {
    memory = memory.filter(function (kept) { return kept.id !== record.id; });
    if (!db) {
      done();
      return;
    }
    var tx = db.transaction(REPLAYS, 'readwrite');
    tx.objectStore(REPLAYS).delete(record.id);
    tx.oncomplete = done;
    tx.onerror = done;
  }

  // Runs what hands the kit's last pieces over as the page goes: they go to localStorage too.
  function whileLeaving(hand) {
    leaving = true;
    try {
      hand();
    } finally {
      leaving = false;
    }
  }

  K.keepMs = null;
  K.store = {
    open: openDatabase,
    onJournal: onJournal,
    takeLeftJournals: takeLeftJournals,
    replays: replays,
    forget: forget,
    refused: function () { return dbState === 'refused'; },
    whileLeaving: whileLeaving
  };
})();
