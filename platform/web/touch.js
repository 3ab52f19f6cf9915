// The touch controls: Left, Right and Down on a d-pad, Turn and Turn back, Quit and
// Fullscreen, shown on touch screens; while a replay plays, the watcher's controls in place
// of the d-pad and the turns (replays.js switches them).
//
// A control presses the very key it stands for: the page sends the canvas the same
// KeyboardEvent (code and keyCode) a keyboard would, and SDL takes it like a real key. So
// which key sets which pad bit stays where it is, in the game's input table, and a tap
// shorter than a frame is latched for one frame as a key tap is. Real key presses
// (event.isTrusted) and a gamepad hide the controls; the next touch shows them again.
//
// Each finger is tracked on its own (pointerId), and a key stays down while any finger
// holds it. A finger on the d-pad presses the direction it is over and follows the finger
// from one direction to the next without lifting. Every interruption releases all.
(function () {
  'use strict';

  // The DOM key each control sends: code (SDL's scancode), key and keyCode.
  var KEYS = {
    ArrowLeft: { key: 'ArrowLeft', keyCode: 37 },
    ArrowRight: { key: 'ArrowRight', keyCode: 39 },
    ArrowDown: { key: 'ArrowDown', keyCode: 40 },
    KeyZ: { key: 'z', keyCode: 90 },
    KeyX: { key: 'x', keyCode: 88 },
    Escape: { key: 'Escape', keyCode: 27 },
    // The watcher's: pause, one frame, speed, start and result.
    Space: { key: ' ', keyCode: 32 },
    Period: { key: '.', keyCode: 190 },
    Equal: { key: '+', keyCode: 187 },
    Minus: { key: '-', keyCode: 189 },
    Home: { key: 'Home', keyCode: 36 },
    End: { key: 'End', keyCode: 35 }
  };
  // Quit takes a hold this long, so that a stray touch cannot end the game.
  var QUIT_HOLD_MS = 1000;

  var root = document.documentElement;
  var canvas, module, changed, toggleFullscreen;
  var shown = false;
  var ended = false;
  var held = {};      // code -> fingers holding it
  var fingers = {};   // pointerId -> code it holds ('' for none)
  var quitTimer = 0;
  var quitPointer = null;

  function sendKey(code, down) {
    var key = KEYS[code];
    canvas.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {
      code: code, key: key.key, keyCode: key.keyCode, which: key.keyCode, bubbles: true, cancelable: true
    }));
  }

  function buttonFor(code) {
    return document.querySelector('.key[data-code="' + code + '"]');
  }

  function press(code) {
    held[code] = (held[code] || 0) + 1;
    if (held[code] === 1) {
      buttonFor(code).classList.add('down');
      sendKey(code, true);
    }
  }

  function release(code) {
    if (!held[code]) return;
    held[code] -= 1;
    if (held[code] === 0) {
      buttonFor(code).classList.remove('down');
      sendKey(code, false);
    }
  }

  // Moves a finger to another control ('' for none), releasing what it held before.
  function hold(pointerId, code) {
    var before = fingers[pointerId] || '';
    if (before === code) return;
    fingers[pointerId] = code;
    if (code) press(code);
    if (before) release(before);
  }

  function lift(pointerId) {
    hold(pointerId, '');
    delete fingers[pointerId];
    if (pointerId === quitPointer) stopQuit();
  }

  function releaseAll() {
    for (var id in fingers) lift(id);
    stopQuit();
  }

  // The direction under a finger on the d-pad: the nearest of Left, Right and Down by
  // angle from its centre; none in the middle or pointing up (the game has no use for Up).
  function direction(pad, e) {
    var box = pad.getBoundingClientRect();
    var dx = e.clientX - (box.left + box.width / 2);
    var dy = e.clientY - (box.top + box.height / 2);
    if (dx * dx + dy * dy < Math.pow(box.width * 0.12, 2)) return '';
    if (dy > Math.abs(dx)) return 'ArrowDown';
    if (-dy > Math.abs(dx)) return '';
    return dx < 0 ? 'ArrowLeft' : 'ArrowRight';
  }

  function stopQuit() {
    clearTimeout(quitTimer);
    quitTimer = 0;
    quitPointer = null;
    document.getElementById('quit').classList.remove('holding');
  }

  function startQuit(pointerId) {
    stopQuit();
    quitPointer = pointerId;
    document.getElementById('quit').classList.add('holding');
    quitTimer = setTimeout(function () {
      stopQuit();
      sendKey('Escape', true);
      sendKey('Escape', false);
    }, QUIT_HOLD_MS);
  }

  function show(on) {
    if (on === shown) return;
    shown = on;
    if (!on) releaseAll();
    root.classList.toggle('touch', on);
    changed();
  }

  function onPointerDown(e) {
    if (e.pointerType !== 'mouse') {
      show(true);
      // The player is here: the game runs without the keyboard focus, and the canvas
      // keeps it all the same, so a key pressed later still reaches the game.
      module.kelmoTouchPlay = true;
      if (document.activeElement !== canvas) canvas.focus({ preventScroll: true });
      changed();
    }
    if (ended) return;
    var target = e.target.closest ? e.target.closest('#dpad, .key, #quit, #fullscreen') : null;
    if (!target) return;
    e.preventDefault();
    if (target.id === 'dpad' || target.parentNode.id === 'dpad') {
      hold(e.pointerId, direction(document.getElementById('dpad'), e));
    } else if (target.id === 'quit') {
      startQuit(e.pointerId);
      fingers[e.pointerId] = '';
    } else if (target.id === 'fullscreen') {
      fingers[e.pointerId] = '';
    } else {
      hold(e.pointerId, target.getAttribute('data-code'));
    }
  }

  function onPointerMove(e) {
    if (!(e.pointerId in fingers) || e.pointerId === quitPointer) return;
    var code = fingers[e.pointerId];
    if (code === 'ArrowLeft' || code === 'ArrowRight' || code === 'ArrowDown' || code === '') {
      var pad = document.getElementById('dpad');
      if (e.target.closest && e.target.closest('#dpad')) hold(e.pointerId, direction(pad, e));
    }
  }

  function onPointerUp(e) {
    if (!(e.pointerId in fingers)) return;
    // Fullscreen needs the user's gesture, which a touch gives at its end.
    var target = e.target.closest ? e.target.closest('#fullscreen') : null;
    lift(e.pointerId);
    if (target && e.type === 'pointerup') toggleFullscreen(true);
  }

  // theModule is the game's Module; onChange is called when the controls show or hide, or
  // the player's presence changes; fullscreen(landscape) is the page's fullscreen toggle,
  // which the Fullscreen control asks to turn a phone sideways too.
  function start(theModule, onChange, fullscreen) {
    module = theModule;
    changed = onChange;
    toggleFullscreen = fullscreen;
    canvas = module.canvas;
    var game = document.getElementById('game');
    game.addEventListener('pointerdown', onPointerDown);
    game.addEventListener('pointermove', onPointerMove);
    game.addEventListener('pointerup', onPointerUp);
    game.addEventListener('pointercancel', onPointerUp);
    game.addEventListener('lostpointercapture', onPointerUp);
    // A touch anywhere else on the page shows the controls too.
    document.addEventListener('pointerdown', function (e) {
      if (e.pointerType !== 'mouse' && !game.contains(e.target)) onPointerDown(e);
    });
    // No compatibility mouse events, focus changes or clicks from a finger on the game
    // area: SDL would take a finger on the canvas for a mouse button. Links, the buttons of
    // the line below the picture and the list of games kept still work.
    game.addEventListener('touchstart', function (e) {
      if (!(e.target.closest && e.target.closest('a, #controls button, #games'))) e.preventDefault();
    }, { passive: false });
    // Keyboard and screen reader users activate a control as a button: one tap of its key.
    game.addEventListener('click', function (e) {
      var target = e.target.closest ? e.target.closest('.key, #quit, #fullscreen') : null;
      if (!target || e.detail !== 0 || ended) return;
      if (target.id === 'fullscreen') toggleFullscreen(true);
      var code = target.id === 'quit' ? 'Escape' : target.getAttribute('data-code');
      if (code) { sendKey(code, true); sendKey(code, false); }
    });
    window.addEventListener('keydown', function (e) {
      if (e.isTrusted) {
        module.kelmoTouchPlay = false;
        show(false);
      }
    }, true);
    window.addEventListener('gamepadconnected', function () { show(false); });
    window.addEventListener('blur', releaseAll);
    window.addEventListener('pagehide', releaseAll);
    document.addEventListener('visibilitychange', function () { if (document.hidden) releaseAll(); });
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)');
    show(!!(coarse && coarse.matches));
    changed();
  }

  function end() {
    releaseAll();
    ended = true;
    root.classList.add('ended');
  }

  // Another run starts on the page (a replay, or a game after one).
  function again() {
    ended = false;
    root.classList.remove('ended');
  }

  // What the scene waits for, said in the controls' own names (the picture says it in keys):
  // 0 the title, 1 a game (over: its banner up, waiting for the result), 2 the result.
  var TAPS = ['Tap ↻ to start', '◀ ▶ move · ▼ drop · ↻ ↺ turn', 'Hold Quit to leave'];
  function scene(which, over) {
    var tap = document.getElementById('tap');
    tap.textContent = which === 1 && over ? 'Tap ↻ for the result' : TAPS[which] || '';
    // The title and the result show the whole picture: on a portrait phone the line takes
    // the room under it.
    root.classList.toggle('whole-scene', which !== 1);
  }

  window.KelmoTouch = {
    start: start,
    end: end,
    again: again,
    scene: scene,
    shown: function () { return shown; }
  };
})();
