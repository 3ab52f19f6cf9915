// The page's sound: the Sound button, the player's choice kept in the browser, and the audio
// context the game plays through.
//
// The choice is kept in localStorage ('kelmo.sound': 'on' or 'off'); a browser that refuses
// storage still mutes and unmutes for the visit. The kit reads it at start
// (Module.kelmoSoundMuted) and tells the page when M or the pad's chord changes it
// (Module.onKelmoSound); the button changes it through Module._kelmo_set_sound_muted.
//
// Browsers start an audio context suspended and let a page resume it only after a key, a
// click or a touch; the touch controls are touches. The context runs only while sound is on
// and the player is here (page.js's test): muted, in a hidden tab or without focus it is
// suspended, so nothing rings on and nothing is mixed for nobody.
(function () {
  'use strict';

  var KEY = 'kelmo.sound';
  var button = document.getElementById('sound');
  var module = null;
  var playerHere = function () { return true; };
  var context = null;
  var muted = false;
  var gesture = false;
  var noop = function () {};

  function stored() {
    try {
      return window.localStorage.getItem(KEY);
    } catch (e) {
      return null; // refused: the choice lasts this visit
    }
  }

  function store(off) {
    try {
      window.localStorage.setItem(KEY, off ? 'off' : 'on');
    } catch (e) { /* refused */ }
  }

  function show() {
    if (!button) return;
    button.setAttribute('aria-pressed', muted ? 'false' : 'true');
    button.classList.toggle('off', muted);
    button.title = (muted ? 'Sound off' : 'Sound on') + ' (M; controller: Back + Y)';
  }

  // Resumes or suspends the context as the sound and the player ask. A resume refused for
  // want of a gesture changes nothing; the next key or touch tries again.
  function follow() {
    if (!context) return;
    var play = gesture && !muted && playerHere();
    try {
      if (play && context.state === 'suspended') context.resume().catch(noop);
      else if (!play && context.state === 'running') context.suspend().catch(noop);
    } catch (e) { /* a closed context */ }
  }

  function take(off) {
    if (off === muted) return;
    muted = off;
    if (module) module.kelmoSoundMuted = off;
    store(off);
    show();
    follow();
  }

  function toggle() {
    var off = !muted;
    if (module && typeof module._kelmo_set_sound_muted === 'function' && module.calledRun) {
      module._kelmo_set_sound_muted(off ? 1 : 0); // the kit calls onKelmoSound back
    }
    take(off);
  }

  // A key, click or touch lets the context run: resumed inside the event, as the strictest
  // browsers ask. The player who just pressed something is here, unless muted.
  function onGesture(e) {
    if (!e.isTrusted) return;
    gesture = true;
    if (context && !muted && !document.hidden && context.state === 'suspended') {
      try { context.resume().catch(noop); } catch (err) { /* closed */ }
    }
  }

  ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchstart', 'touchend', 'click'].forEach(function (type) {
    window.addEventListener(type, onGesture, true);
  });
  // Whether the player is here changes with these (page.js keeps the test).
  ['visibilitychange', 'focusin', 'focusout'].forEach(function (type) {
    document.addEventListener(type, function () { setTimeout(follow, 0); });
  });
  ['blur', 'focus', 'pointerup', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function () { setTimeout(follow, 0); });
  });

  if (button) {
    // The game keeps the keyboard: a click on the button leaves the focus on the canvas.
    button.addEventListener('mousedown', function (e) { e.preventDefault(); });
    // A finger acts when it lifts on the button, as the touch controls act on pointer
    // events; the click some browsers make of the same tap afterwards is not a second press.
    var touchedAt = -1e9;
    button.addEventListener('pointerup', function (e) {
      if (e.pointerType !== 'touch' && e.pointerType !== 'pen') return;
      touchedAt = performance.now();
      toggle();
    });
    button.addEventListener('click', function () {
      if (performance.now() - touchedAt > 800) toggle();
    });
  }

  window.KelmoSound = {
    // Before kelmo.js loads: the kit takes the kept choice at start.
    start: function (Module, here) {
      module = Module;
      playerHere = here;
      muted = stored() === 'off';
      Module.kelmoSoundMuted = muted;
      Module.onKelmoSound = take;
      Module.kelmoAudioContext = function (made) {
        context = made;
        context.addEventListener('statechange', function () { setTimeout(follow, 0); });
        follow();
      };
      show();
    }
  };
})();
