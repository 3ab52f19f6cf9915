// The page around the game: whether the player is here, fullscreen, the messages when the
// game ends or fails, and the game's start (Module, then kelmo.js). How the picture is
// shown is fit.js's, the sound sound.js's; the replays and which run comes first are
// replays.js's (the kept games replays_store.js's, their list replays_list.js's). index.html
// loads it after touch.js, fit.js, sound.js and the replays' scripts; the page carries no
// script of its own, so its Content-Security-Policy can refuse inline scripts.
(function () {
  'use strict';
  var game = document.getElementById('game');
  var canvas = document.getElementById('canvas');
  var message = document.getElementById('message');
  var status = document.getElementById('status');
  var params = new URLSearchParams(location.search);
  var ended = false;
  var lastError = '';
  var build = document.querySelector('meta[name="kelmo-build"]').content;
  var touch = window.KelmoTouch;
  var replays = window.KelmoReplays;
  var fit = window.KelmoFit.fit;
  var Module;

  function say(html) {
    document.documentElement.classList.add('kelmo-ready');
    // One block: the message box is a flex box, where lines of text and links side by side
    // would each be an item and the line break would do nothing.
    message.innerHTML = '<div>' + html + '</div>';
    message.hidden = false;
  }

  document.addEventListener('fullscreenchange', function () { fit(); canvas.focus(); });

  // The whole game area in fullscreen, picture and controls, or back. With landscape, the
  // touch controls' button also turns a phone sideways where the browser lets a page lock
  // the orientation (Android Chrome in fullscreen). Refusals change nothing.
  function toggleFullscreen(landscape) {
    var noop = function () {};
    try {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(noop);
      } else if (game.requestFullscreen) {
        game.requestFullscreen({ navigationUI: 'hide' }).then(function () {
          return landscape && screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null;
        }).catch(noop);
      } else if (game.webkitRequestFullscreen) {
        game.webkitRequestFullscreen();
      }
    } catch (e) { /* not offered here */ }
  }

  var pageKeys = { ' ': 1, ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, PageUp: 1, PageDown: 1 };
  canvas.addEventListener('keydown', function (e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen(false);
    } else if (pageKeys[e.key]) {
      e.preventDefault(); // the game's keys never scroll the page
    }
  });
  canvas.addEventListener('mousedown', function () { canvas.focus(); });

  // Whether the player is here: the canvas has the keyboard in a visible tab of a focused
  // window, or a finger touched the page since the last key (Module.kelmoTouchPlay, from
  // touch.js). The window's focus is kept in Module.kelmoWindowFocused, which starts true:
  // a headless browser never sends focus events. Without the player the game stands still
  // (the web kit asks Module.kelmoPlayerHere before each pass) and the page says so.
  function playerHere() {
    return !document.hidden && Module.kelmoWindowFocused !== false &&
        (document.activeElement === canvas || Module.kelmoTouchPlay === true);
  }

  function showPause() {
    if (ended) return;
    status.textContent = playerHere() ? '' : touch && touch.shown() ? 'paused: touch the game to play · ' :
        ' · paused: click the game to play';
  }
  window.addEventListener('blur', function () { Module.kelmoWindowFocused = false; showPause(); });
  window.addEventListener('focus', function () { Module.kelmoWindowFocused = true; showPause(); });
  canvas.addEventListener('focus', showPause);
  canvas.addEventListener('blur', showPause);
  document.addEventListener('visibilitychange', showPause);

  // Which renderer the game asks SDL for: ?renderer=software or ?renderer=opengl choose;
  // otherwise WebGL unless the browser's WebGL is a software fallback (no GPU: SwiftShader,
  // llvmpipe, softpipe), where SDL's own software renderer costs a third of the CPU. Asked
  // of a scratch canvas: once the game's canvas holds a WebGL context, SDL cannot get a 2D
  // one from it.
  function chooseRenderer() {
    var asked = params.get('renderer');
    if (asked === 'software' || asked === 'opengl') return asked;
    var gl = null;
    try {
      gl = document.createElement('canvas').getContext('webgl', { failIfMajorPerformanceCaveat: true });
    } catch (e) { /* no WebGL */ }
    if (!gl) return 'software';
    var software = false;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
    if (/swiftshader|llvmpipe|softpipe/i.test(name)) software = true;
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return software ? 'software' : 'opengl';
  }

  Module = window.Module = {
    canvas: canvas,
    kelmoWindowFocused: true,
    kelmoPlayerHere: playerHere,
    // 'software': SDL's software renderer; 'opengl': WebGL where the browser has it.
    kelmoRenderer: chooseRenderer(),
    // Every file of one build carries its id, so a browser or the service worker never
    // joins a page to another build's game.
    locateFile: function (path, prefix) { return prefix + path + '?b=' + build; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); lastError = text; },
    onRuntimeInitialized: function () {
      window.KelmoFit.start(Module);
      document.documentElement.classList.add('kelmo-ready');
      message.hidden = true;
      canvas.focus();
      showPause();
      if (replays) replays.ready();
      // When the title is first on screen, for the page's start-up time; the page has then
      // loaded all it needs, which the service worker keeps from the browser's own copies.
      (function firstFrame() {
        if (Module._kelmo_frames() > 0) {
          Module.kelmoFirstFrameMs = performance.now();
          keepOffline();
        } else {
          requestAnimationFrame(firstFrame);
        }
      })();
    },
    // stopped: the page ended the run to start another one (replays.js).
    onKelmoEnded: function (stopped) {
      if (stopped) return;
      ended = true;
      if (touch) touch.end();
      canvas.style.visibility = 'hidden';
      status.textContent = '';
      if (!(replays && replays.ended())) say('The game has ended.<br><a class="again" href="">Play again</a>');
    },
    onKelmoFailed: function () {
      ended = true;
      canvas.style.visibility = 'hidden';
      say('Kelmo could not start: ' + (lastError || 'unknown error').replace(/[<>&]/g, '') +
          '.<br>Try <a href="?renderer=software">without WebGL</a>.');
    },
    onAbort: function (what) {
      ended = true;
      say('Kelmo stopped: ' + String(what).replace(/[<>&]/g, ''));
    }
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('Kelmo needs WebAssembly, which this browser does not offer or has switched off.<br>' +
        'Any current Firefox, Chrome, Edge or Safari runs it.');
    return;
  }
  if (touch) touch.start(Module, function () { fit(); showPause(); }, toggleFullscreen);
  // Another run starts on the page: a replay watched, or a game after one.
  function resume() {
    ended = false;
    if (touch) touch.again();
    canvas.style.visibility = '';
    message.hidden = true;
    canvas.focus({ preventScroll: true });
    showPause();
  }
  if (replays) replays.start(Module, resume);
  // The kept sound setting goes to the kit at start; the page runs the audio context.
  if (window.KelmoSound) window.KelmoSound.start(Module, playerHere);
  // Offline play and installing: sw.js keeps this build. Registered after the game's first
  // frame, so the worker finds every file in the browser's cache instead of fetching a second
  // copy while the page loads. Refused in some frames and private windows, where the game
  // plays all the same.
  function keepOffline() {
    if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
      try { navigator.serviceWorker.register('sw.js').catch(function () {}); } catch (e) { /* refused */ }
    }
  }
  var script = document.createElement('script');
  script.src = 'kelmo.js?b=' + build;
  script.onerror = function () { say('Could not load kelmo.js from this folder.'); };
  document.body.appendChild(script);
})();
