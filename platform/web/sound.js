// The page's sound: the Sound button, the player's choice kept in the browser, the audio
// context, and the player that carries out what the game decides.
//
// The game hands its sounds over once at start (Module.kelmoSoundOpen: every sample of its
// bank, where each sound starts and how long it is, and its master stage's shape); each is
// copied into an AudioBuffer. Which sound starts, on which voice, at which gain, what fades
// and the master's level are decided in the game (platform/common/sound_mixer.h), the same
// as on the desktop; here they are only carried out (Module.kelmoSoundOrder), each as it
// comes, in the browser frame that asked for it: an AudioBufferSourceNode through a GainNode
// a voice, all through one master GainNode and a WaveShaperNode holding the master's shape.
// Nothing of it runs on the main thread between orders.
//
// The choice is kept in localStorage ('kelmo.sound': 'on' or 'off'), and so is the volume
// beside the button ('kelmo.volume': '0' to '10'); a browser that refuses storage still mutes,
// unmutes and sets the volume for the visit. The kit reads it at start
// (Module.kelmoSoundMuted) and tells the page when M or the pad's chord changes it
// (Module.onKelmoSound); the button changes it through Module._kelmo_set_sound_muted.
//
// Browsers start an audio context suspended and let a page resume it only after a key, a
// click or a touch; the touch controls are touches. The context runs only while sound is on
// and the player is here (page.js's test): muted, in a hidden tab or without focus it is
// suspended, so nothing rings on and nothing is mixed for nobody; suspended only once the
// game's fade of the master has run, so that nothing clicks.
(function () {
  'use strict';

  var KEY = 'kelmo.sound';
  var VOLUME_KEY = 'kelmo.volume';
  var VOLUME_STEPS = 10;
  var button = document.getElementById('sound');
  var volumeDown = document.getElementById('volume-down');
  var volumeUp = document.getElementById('volume-up');
  var volumeShown = document.getElementById('volume-level');
  var volume = VOLUME_STEPS;
  var module = null;
  var playerHere = function () { return true; };
  var context = null;
  var muted = false;
  var gesture = false;
  var noop = function () {};
  var fadeMs = 20;     // the game's mute fade (Module.kelmoSoundOpen says)
  var suspendAt = 0;   // a suspend waits for the fade: its timer
  // The player: one buffer a sound, a voice a slot, the master stage.
  var rate = 48000;
  var buffers = [];
  var voices = [];
  var master = null;
  var span = 1;
  // The last orders carried out, for the tests: {ask, frame, event, kind, voice, clip, gain,
  // fade}, as kelmo-sounds --decide prints the desktop's.
  var log = [];
  var LOG_CAP = 512;

  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null; // refused: the choice lasts this visit
    }
  }

  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) { /* refused */ }
  }

  // What the browser kept may be anything: a whole number of steps, or full volume.
  function storedVolume() {
    var kept = stored(VOLUME_KEY);
    return typeof kept === 'string' && /^(10|[0-9])$/.test(kept) ? Number(kept) : VOLUME_STEPS;
  }

  function show() {
    if (!button) return;
    button.setAttribute('aria-pressed', muted ? 'false' : 'true');
    button.classList.toggle('off', muted);
    button.title = (muted ? 'Sound off' : 'Sound on') + ' (M; controller: Back + Y)';
  }

  function showVolume() {
    if (volumeShown) volumeShown.textContent = String(volume);
    if (volumeDown) volumeDown.disabled = volume <= 0;
    if (volumeUp) volumeUp.disabled = volume >= VOLUME_STEPS;
  }

  // Resumes or suspends the context as the sound and the player ask. A resume refused for
  // want of a gesture changes nothing; the next key or touch tries again. A suspend comes
  // after the game's fade: a player who left is told to the game first, which fades out.
  function follow() {
    if (!context) return;
    var play = gesture && !muted && playerHere();
    try {
      if (play) {
        if (suspendAt) { clearTimeout(suspendAt); suspendAt = 0; }
        if (context.state === 'suspended') context.resume().catch(noop);
      } else if (context.state === 'running' && !suspendAt) {
        if (!playerHere() && module && typeof module._kelmo_sound_still === 'function' && module.calledRun) {
          module._kelmo_sound_still(1);
        }
        // Before the first gesture nothing was heard: no fade to wait for.
        suspendAt = setTimeout(function () {
          suspendAt = 0;
          if (gesture && !muted && playerHere()) return;
          try { context.suspend().catch(noop); } catch (e) { /* closed */ }
        }, gesture ? fadeMs + 30 : 0);
      }
    } catch (e) { /* a closed context */ }
  }

  function ramp(param, to, seconds) {
    var now = context.currentTime;
    param.cancelScheduledValues(now);
    param.setValueAtTime(param.value, now);
    param.linearRampToValueAtTime(to, now + seconds);
  }

  // A voice's source ends at `when` (seconds on the context's clock), its gain already on
  // its way to 0.
  function release(voice, when) {
    try { voice.source.stop(when); } catch (e) { /* ended */ }
  }

  function open(bank) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    context = new Context();
    rate = bank.rate;
    fadeMs = 1000 * bank.fade / rate;
    span = bank.span;
    buffers = bank.starts.map(function (start, k) {
      var length = bank.lengths[k];
      var buffer = context.createBuffer(1, Math.max(length, 1), rate);
      var data = buffer.getChannelData(0);
      for (var i = 0; i < length; i++) data[i] = bank.samples[start + i] / 32768;
      return buffer;
    });
    master = context.createGain();
    master.gain.value = bank.level / span;
    var shaper = context.createWaveShaper();
    shaper.curve = bank.shape;
    shaper.oversample = 'none';
    master.connect(shaper);
    shaper.connect(context.destination);
    voices = [];
    context.addEventListener('statechange', function () { setTimeout(follow, 0); });
    follow();
    return true;
  }

  // One order of the game's (sound_mixer.h's SoundOrder): 0 start, 1 fade a voice, 2 master.
  function order(kind, v, clip, gain, fade, event, frame, ask) {
    if (!context) return;
    log.push({ ask: ask, frame: frame, event: event, kind: kind, voice: v, clip: clip, gain: gain, fade: fade });
    if (log.length > LOG_CAP) log.shift();
    var seconds = fade / rate;
    var now = context.currentTime;
    if (kind === 2) {
      ramp(master.gain, gain / span, seconds);
      if (gain === 0) {
        voices.forEach(function (voice) { if (voice) release(voice, now + seconds); });
        voices = [];
      }
      return;
    }
    var voice = voices[v];
    if (kind === 1) {
      if (!voice) return;
      ramp(voice.gain.gain, gain, seconds);
      if (gain === 0) {
        release(voice, now + seconds);
        voices[v] = null;
      }
      return;
    }
    if (!buffers[clip]) return;
    if (voice) {
      ramp(voice.gain.gain, 0, seconds);
      release(voice, now + seconds);
    }
    var source = context.createBufferSource();
    source.buffer = buffers[clip];
    var level = context.createGain();
    level.gain.value = gain;
    source.connect(level);
    level.connect(master);
    var made = voices[v] = { source: source, gain: level };
    source.onended = function () {
      source.disconnect();
      level.disconnect();
      if (voices[v] === made) voices[v] = null;
    };
    source.start();
  }

  function close() {
    if (!context) return;
    try { context.close().catch(noop); } catch (e) { /* closed */ }
    context = null;
    voices = [];
  }

  function take(off) {
    if (off === muted) return;
    muted = off;
    if (module) module.kelmoSoundMuted = off;
    store(KEY, off ? 'off' : 'on');
    show();
    follow();
  }

  // The volume as the game has it now ([ and ] or the pad's chord, or the buttons here).
  function takeVolume(level) {
    if (level === volume) return;
    volume = level;
    if (module) module.kelmoSoundVolume = level;
    store(VOLUME_KEY, String(level));
    showVolume();
  }

  function stepVolume(steps) {
    var level = Math.max(0, Math.min(VOLUME_STEPS, volume + steps));
    if (module && typeof module._kelmo_set_sound_volume === 'function' && module.calledRun) {
      module._kelmo_set_sound_volume(level); // the kit calls onKelmoVolume back
    }
    takeVolume(level);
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

  // A button of the sound's: the game keeps the keyboard, a click leaving the focus on the
  // canvas. A finger acts when it lifts on the button, as the touch controls act on pointer
  // events; the click some browsers make of the same tap afterwards is not a second press.
  function pressable(element, act) {
    if (!element) return;
    element.addEventListener('mousedown', function (e) { e.preventDefault(); });
    var touchedAt = -1e9;
    element.addEventListener('pointerup', function (e) {
      if (e.pointerType !== 'touch' && e.pointerType !== 'pen') return;
      touchedAt = performance.now();
      act();
    });
    element.addEventListener('click', function () {
      if (performance.now() - touchedAt > 800) act();
    });
  }

  pressable(button, toggle);
  pressable(volumeDown, function () { stepVolume(-1); });
  pressable(volumeUp, function () { stepVolume(1); });

  window.KelmoSound = {
    // Before kelmo.js loads: the kit takes the kept choice at start.
    start: function (Module, here) {
      module = Module;
      playerHere = here;
      muted = stored(KEY) === 'off';
      volume = storedVolume();
      Module.kelmoSoundMuted = muted;
      Module.kelmoSoundVolume = volume;
      Module.onKelmoSound = take;
      Module.onKelmoVolume = takeVolume;
      Module.kelmoSoundOpen = function (bank) {
        try { return open(bank); } catch (e) { close(); return false; }
      };
      Module.kelmoSoundOrder = order;
      Module.kelmoSoundClose = close;
      show();
      showVolume();
    },
    // For the tests: the context, and the orders carried out lately.
    context: function () { return context; },
    log: function () { return log.slice(); }
  };
})();
