// The page's list of kept games and the line below the picture: each game with its date,
// score and length, to watch, share (its link), download or delete; the line says what
// happened, in text (never markup), with buttons after it. The games come from
// replays_store.js; watching one is replays.js's.
//
// index.html loads it after replays_store.js, before replays.js.
(function () {
  'use strict';
  var K = window.KelmoReplays = window.KelmoReplays || {};
  var root = document.documentElement;
  var canvas = document.getElementById('canvas');
  var lineBox = document.getElementById('replay-line');
  var lineText = document.getElementById('replay-text');
  var toggle = document.getElementById('games-toggle');
  var panel = document.getElementById('games');
  var note = document.getElementById('games-note');
  var list = document.getElementById('games-list');

  var records = [];         // the list as shown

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
    K.store.replays(function (found) {
      records = found.sort(function (a, b) {
        return b.playedAt - a.playedAt || (a.id < b.id ? 1 : a.id > b.id ? -1 : 0);
      });
      while (list.firstChild) list.removeChild(list.firstChild);
      records.forEach(function (record) { list.appendChild(item(record)); });
      toggle.textContent = 'Games (' + records.length + ')';
      note.textContent = K.store.refused()
        ? 'This browser does not let the page keep games (a private window, or the page inside another site): ' +
          'the games played here are kept only until the page closes.'
        : records.length ? '' : 'No games kept yet: every game played here is kept.';
      note.hidden = !note.textContent;
    });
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
    if (action === 'watch') K.run.watch(record.bytes, false, 'The game of ' + dateOf(record));
    else if (action === 'share') share(record);
    else if (action === 'download') download(record);
    else if (action === 'delete') remove(record);
  }

  function linkOf(record) {
    var made = K.run.ask('_kelmo_replay_link', record.bytes, []);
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
      K.copied = link;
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
    K.store.forget(record, function () {
      tell('Deleted the game of ' + dateOf(record) + '.', '');
      render();
    });
  }

  function showList(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    root.classList.toggle('games-open', open);
  }

  // The list's controls. Its buttons do not take the keyboard from the game when clicked;
  // Tab (which the game does not use) leaves the canvas for them.
  function start() {
    panel.addEventListener('mousedown', function (e) {
      if (e.target.closest && e.target.closest('button')) e.preventDefault();
    });
    toggle.addEventListener('mousedown', function (e) { e.preventDefault(); });
    window.addEventListener('keydown', function (e) {
      if (e.key === 'Tab' && e.target === canvas) e.stopImmediatePropagation();
    }, true);
    toggle.addEventListener('click', function () { showList(panel.hidden); });
    list.addEventListener('click', onListClick);
  }

  K.copied = '';
  K.list = {
    start: start,
    render: render,
    showList: showList,
    tell: tell,
    button: button,
    // A page without replays (the bench's bare program) shows no list.
    hide: function () { toggle.hidden = true; },
    records: function () { return records; }
  };
})();
