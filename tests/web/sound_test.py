#!/usr/bin/python3
"""The page's sound in headless Chromium, which here keeps to the autoplay rule of a browser
a player uses (no audio before a key, click or touch).

    sound_test.py URL RESULTS_DIR

URL is the served site folder (http://127.0.0.1:PORT/). The page plays the game's sound with
Web Audio's own nodes (sound.js), carrying out what the game's director decides. Checked:
the audio context is suspended until the first key, then runs; the start sound makes an
AudioBufferSourceNode start inside the browser frame that asked for it, and no
ScriptProcessorNode is ever made; every order the page carried out (voice, clip, gain,
fade) is the one the desktop's director (kelmo-sounds --decide, built here from the same
sources with the system's compiler) gives for the same asks on the same frames; the Sound
button (its accessible name "Sound") mutes the game (the kit's own flag,
Module._kelmo_sound_muted), after which keys start no source, and the context is suspended
only after the game's fade; the button leaves the keyboard with the game; M does the same
from inside the game and the button follows; the choice survives a reload; a page without
focus is silent; the volume's buttons and ] step the volume (the master's gain -2 dB a
step), kept in the browser across a reload, a kept value that is not a step ignored; a browser that refuses storage still mutes for the visit; on a phone the
first touch of a control starts the audio, and the button is a finger's size, off the
picture. Ends with a line 'N passed, N failed'.
"""
import os
import subprocess
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import touch_test
from web_test import Page, Results, csp_violations, start_browser, stop_browser, wait_for

AUTOPLAY = ['--autoplay-policy=user-gesture-required']
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

STATE = 'var c = window.KelmoSound && KelmoSound.context(); return c ? c.state : "none"'

# Watches the page's audio from before its scripts run: every AudioBufferSourceNode start
# (with whether it came inside a browser frame's callback, and which), every
# ScriptProcessorNode made, and when the context was suspended.
WATCH = """
(function () {
  var seen = window.__kelmoAudio = { starts: [], scriptProcessors: 0, suspends: [], frame: 0, inFrame: false };
  var raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    return raf.call(window, function (t) {
      seen.frame++;
      seen.inFrame = true;
      try { return callback(t); } finally { seen.inFrame = false; }
    });
  };
  var start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function () {
    seen.starts.push({ frame: seen.inFrame ? seen.frame : -1, at: performance.now() });
    return start.apply(this, arguments);
  };
  var Context = window.AudioContext || window.webkitAudioContext;
  var make = Context.prototype.createScriptProcessor;
  Context.prototype.createScriptProcessor = function () {
    seen.scriptProcessors++;
    return make.apply(this, arguments);
  };
  if (window.ScriptProcessorNode) {
    var Node = window.ScriptProcessorNode;
    window.ScriptProcessorNode = function () { seen.scriptProcessors++; return new Node(...arguments); };
  }
  var suspend = Context.prototype.suspend;
  Context.prototype.suspend = function () {
    seen.suspends.push(performance.now());
    return suspend.apply(this, arguments);
  };
})();
"""

# The desktop's director, from the same sources: kelmo-sounds --decide.
_decider = {}


def decider(results_dir):
    if 'path' not in _decider:
        path = os.path.join(results_dir, 'kelmo-sounds')
        sources = [os.path.join(REPO, f) for f in ('tools/sounds/kelmo_sounds.cpp', 'platform/common/sound_mixer.cpp',
                                                    'platform/common/sound_synth.cpp')]
        subprocess.run(['c++', '-std=c++17', '-O1', '-I', REPO] + sources + ['-o', path], check=True, timeout=120)
        _decider['path'] = path
    return _decider['path']


def desktop_orders(results_dir, log):
    """What the desktop's director orders for the asks in the page's log, in the log's form."""
    asks = []
    for entry in log:
        if not asks or asks[-1][0] != entry['ask']:
            asks.append((entry['ask'], int(entry['frame']), entry['event']))
    lines = ''.join('%d %d\n' % (frame, event) for _, frame, event in asks)
    out = subprocess.run([decider(results_dir), '--decide'], input=lines, capture_output=True, text=True,
                         check=True, timeout=30).stdout
    return [line.split() for line in out.splitlines()]


def same_orders(page, desktop):
    """None when the page carried out exactly the desktop's orders, else the first difference."""
    if len(page) != len(desktop):
        return 'the page carried out %d orders, the desktop gives %d' % (len(page), len(desktop))
    for p, d in zip(page, desktop):
        frame, event, kind, voice, clip, gain, fade = d
        if (int(p['frame']), p['event'], p['kind'], p['voice'], p['clip'], p['fade']) != \
                (int(frame), int(event), int(kind), int(voice), int(clip), int(fade)) or abs(p['gain'] - float(gain)) > 1e-6:
            return 'the page carried out %r, the desktop orders %r' % (p, d)
    return None


def state(driver):
    return driver.execute_script(STATE)


def sound_button(driver):
    return driver.find_element(By.CSS_SELECTOR, 'button[aria-label="Sound"]')


def shows(driver):
    """The button's state: 'on' or 'off' (aria-pressed), with the kit's own flag."""
    pressed = sound_button(driver).get_attribute('aria-pressed')
    muted = driver.execute_script('return Module._kelmo_sound_muted()')
    return ('on' if pressed == 'true' else 'off'), ('off' if muted else 'on')


def kept(driver, key='kelmo.sound'):
    return driver.execute_script('try { return localStorage.getItem(arguments[0]); } catch (e) { return "refused"; }', key)


def click(driver, element):
    ActionChains(driver, duration=0).click(element).perform()


def watched(driver):
    return driver.execute_script('return window.__kelmoAudio')


def desktop(driver, url, shots, results):
    page = {}
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': WATCH})

    def first_key():
        # A fresh profile: nothing kept yet.
        page['p'] = p = Page(driver, url + '?renderer=software', None)
        before = state(driver)
        if before != 'suspended':
            raise AssertionError('the audio context is %s before any key' % before)
        if shows(driver) != ('on', 'on'):
            raise AssertionError('a first visit starts with the sound %s' % (shows(driver),))
        if watched(driver)['starts']:
            raise AssertionError('a sound started before any key')
        p.tap('z')
        wait_for('the audio context running after Z', lambda: state(driver) == 'running', 5)
        wait_for('a source started after Z', lambda: watched(driver)['starts'], 5)
        seen = watched(driver)
        if seen['starts'][0]['frame'] < 0:
            raise AssertionError('the start sound began outside the browser frame that asked for it')
        log = driver.execute_script('return KelmoSound.log()')
        starts = [e for e in log if e['kind'] == 0]
        if not starts or starts[0]['clip'] != 0:
            raise AssertionError('the first order is not the start sound: %r' % log[:3])

    def no_script_processor():
        p = page['p']
        p.keys(Keys.ARROW_LEFT)
        p.wait_frames(6)
        p.keys(Keys.ARROW_RIGHT)
        p.wait_frames(6)
        p.keys('x')
        p.wait_frames(30)
        seen = watched(driver)
        if seen['scriptProcessors']:
            raise AssertionError('%d ScriptProcessorNodes were made' % seen['scriptProcessors'])
        if len(seen['starts']) < 3:
            raise AssertionError('moves and a turn started %d sources in all' % len(seen['starts']))
        if any(start['frame'] < 0 for start in seen['starts']):
            raise AssertionError('a sound started outside a browser frame: %r' % seen['starts'])

    def as_the_desktop():
        log = driver.execute_script('return KelmoSound.log()')
        kinds = set(e['kind'] for e in log)
        if len([e for e in log if e['kind'] == 0]) < 3 or 2 not in kinds:
            raise AssertionError('the log holds too little to compare (starts and the mutes): %r' % log)
        difference = same_orders(log, desktop_orders(shots, log))
        if difference:
            raise AssertionError(difference)

    def button_mutes():
        p = page['p']
        suspends = len(watched(driver)['suspends'])
        pressed = driver.execute_script('return performance.now()')
        click(driver, sound_button(driver))
        wait_for('the context suspended', lambda: state(driver) == 'suspended', 5)
        waited = watched(driver)['suspends'][suspends] - pressed
        if waited < 20:
            raise AssertionError('the context was suspended %.0f ms after the button, before the 20 ms fade' % waited)
        before = len(watched(driver)['starts'])
        p.keys(Keys.ARROW_LEFT)
        p.keys('x')
        p.wait_frames(10)
        if len(watched(driver)['starts']) != before:
            raise AssertionError('muted, keys started %d sources' % (len(watched(driver)['starts']) - before))
        if shows(driver) != ('off', 'off'):
            raise AssertionError('after the Sound button: button %s, game %s' % shows(driver))
        if kept(driver) != 'off':
            raise AssertionError('the browser keeps %r' % kept(driver))
        if not driver.execute_script('return document.activeElement === document.getElementById("canvas")'):
            raise AssertionError('the button took the keyboard from the game')
        p.wait_frames(10)  # the game goes on

    def m_key():
        p = page['p']
        p.tap('m')
        wait_for('M to unmute', lambda: shows(driver) == ('on', 'on') and state(driver) == 'running', 5)
        if kept(driver) != 'on':
            raise AssertionError('the browser keeps %r after M' % kept(driver))
        p.tap('m')
        wait_for('M to mute', lambda: shows(driver) == ('off', 'off') and state(driver) == 'suspended', 5)

    def reload_keeps():
        p = page['p'] = Page(driver, url + '?renderer=software', None)
        if shows(driver) != ('off', 'off'):
            raise AssertionError('after a reload: button %s, game %s' % shows(driver))
        p.tap('z')
        time.sleep(0.5)
        if state(driver) == 'running':
            raise AssertionError('muted, a key started the audio')
        click(driver, sound_button(driver))
        wait_for('the Sound button to unmute', lambda: shows(driver) == ('on', 'on') and state(driver) == 'running', 5)

    def no_focus_is_silent():
        p = page['p']
        driver.execute_script('document.getElementById("canvas").blur()')
        wait_for('the context suspended without focus', lambda: state(driver) == 'suspended', 5)
        click(driver, p.canvas)
        wait_for('the context running with focus back', lambda: state(driver) == 'running', 5)

    def volume_kept():
        p = page['p']
        level = lambda: driver.execute_script('return document.getElementById("volume-level").textContent')
        if level() != '10':
            raise AssertionError('a first visit shows the volume %s' % level())
        for _ in range(3):
            click(driver, driver.find_element(By.CSS_SELECTOR, 'button[aria-label="Volume down"]'))
        wait_for('three steps down', lambda: level() == '7', 5)
        p.tap(']')
        wait_for('] a step up', lambda: level() == '8', 5)
        if not driver.execute_script('return document.activeElement === document.getElementById("canvas")'):
            raise AssertionError('the volume buttons took the keyboard from the game')
        masters = [e for e in driver.execute_script('return KelmoSound.log()') if e['kind'] == 2]
        if not masters or abs(masters[-1]['gain'] - 10 ** (-4 / 20)) > 1e-4:
            raise AssertionError('the master for volume 8 is %r, not -4 dB' % masters[-1:])
        if kept(driver, 'kelmo.volume') != '8':
            raise AssertionError('the browser keeps the volume %r' % kept(driver, 'kelmo.volume'))
        page['p'] = Page(driver, url + '?renderer=software', None)
        if level() != '8' or driver.execute_script('return Module._kelmo_sound_volume()') != 8:
            raise AssertionError('after a reload the volume is %s, the game\'s %s' % (
                level(), driver.execute_script('return Module._kelmo_sound_volume()')))
        driver.execute_script('localStorage.setItem("kelmo.volume", "11; alert(1)")')
        Page(driver, url + '?renderer=software', None)
        if level() != '10':
            raise AssertionError('a kept volume of "11; alert(1)" shows %s, not the default' % level())

    def storage_refused():
        hook = driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': '''
            Object.defineProperty(window, 'localStorage', { get: function () {
                throw new DOMException('The user denied storage', 'SecurityError'); } });'''})
        try:
            driver.get_log('browser')
            Page(driver, url + '?renderer=software', None)
            if shows(driver) != ('on', 'on'):
                raise AssertionError('without storage the page starts with %s' % (shows(driver),))
            click(driver, sound_button(driver))
            wait_for('the button to mute', lambda: shows(driver) == ('off', 'off'), 5)
            errors = [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE']
            if errors:
                raise AssertionError('the page failed: %s' % ' | '.join(errors[:3]))
        finally:
            driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': hook['identifier']})

    results.run('the audio starts at the first key, a source started in the frame that asked', first_key)
    if 'p' not in page:
        return
    results.run('moves and a turn start sources; no ScriptProcessorNode is made', no_script_processor)
    results.run('the Sound button mutes the game and suspends the audio, the game keeps the keys', button_mutes)
    results.run('M mutes and unmutes from the game, and the button follows', m_key)
    results.run('every order the page carried out is the desktop director\'s for the same frame', as_the_desktop)
    results.run('muted stays muted after a reload; the button unmutes', reload_keeps)
    results.run('without focus the page is silent', no_focus_is_silent)
    results.run('the volume buttons and ] step the volume, kept in the browser', volume_kept)
    results.run('a browser that refuses storage still mutes for the visit', storage_refused)

    def csp():
        found = csp_violations(driver)
        if found:
            raise AssertionError('%d violations: %s' % (len(found), ' | '.join(found[:5])))
    results.run('the page keeps to its Content-Security-Policy', csp)


def phone(driver, url, shots, results):
    def test():
        p = touch_test.Phone(driver, touch_test.LANDSCAPE, shots)
        p.load(url + '?renderer=software')
        if state(driver) != 'suspended':
            raise AssertionError('the audio context is %s before any touch' % state(driver))
        p.tap('Turn')
        wait_for('the audio context running after a touch of Turn', lambda: state(driver) == 'running', 5)
        box, shown = p.rect('Sound')
        picture, _ = p.rect('view')
        width, height = p.size
        if not shown or box[2] - box[0] < 48 or box[3] - box[1] < 48:
            raise AssertionError('the Sound button is not a finger\'s size: %r' % (box,))
        if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
            raise AssertionError('the Sound button lies outside the viewport: %r' % (box,))
        if box[0] < picture[2] and picture[0] < box[2] and box[1] < picture[3] and picture[1] < box[3]:
            raise AssertionError('the Sound button lies on the picture: %r over %r' % (box, picture))
        p.tap('Sound')
        wait_for('a touch of Sound to mute', lambda: shows(driver) == ('off', 'off') and state(driver) == 'suspended', 5)
        p.save_page('sound-off-landscape')
    results.run('on a phone the first touch of a control starts the audio; Sound by touch', test)


def main():
    url, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    results = Results()
    driver, profile = start_browser(AUTOPLAY)
    try:
        desktop(driver, url, shots, results)
    finally:
        stop_browser(driver, profile)
    driver, profile = start_browser(AUTOPLAY)
    try:
        phone(driver, url, shots, results)
    finally:
        stop_browser(driver, profile)
    print('%d passed, %d failed' % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
