#!/usr/bin/python3
"""The page's sound in headless Chromium, which here keeps to the autoplay rule of a browser
a player uses (no audio before a key, click or touch).

    sound_test.py URL RESULTS_DIR

URL is the served site folder (http://127.0.0.1:PORT/). The page's audio context is the one
SDL plays through (Module.SDL2.audioContext). Checked: it is suspended until the first key,
then runs and carries the game's sound; the Sound button (its accessible name "Sound")
mutes the game (the kit's own flag, Module._kelmo_sound_muted) and suspends the context,
and leaves the keyboard with the game; M does the same from inside the game and the button
follows; the choice survives a reload; a page without focus is silent; a browser that
refuses storage still mutes for the visit; on a phone the first touch of a control starts
the audio, and the button is a finger's size, off the picture. Ends with a line
'N passed, N failed'.
"""
import os
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import touch_test
from web_test import Page, Results, csp_violations, start_browser, stop_browser, wait_for

AUTOPLAY = ['--autoplay-policy=user-gesture-required']

STATE = 'return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"'

# Whether SDL's output carries sound within the given time: every buffer SDL fills is looked
# at as it is handed to the browser.
HEARS = '''
    var done = arguments[arguments.length - 1], until = performance.now() + arguments[0];
    (function look() {
        var b = Module.SDL2.audio && Module.SDL2.audio.currentOutputBuffer;
        if (b) {
            var d = b.getChannelData(0);
            for (var i = 0; i < d.length; i++) if (d[i] !== 0) return done(true);
        }
        if (performance.now() > until) return done(false);
        setTimeout(look, 2);
    })();'''


def state(driver):
    return driver.execute_script(STATE)


def sound_button(driver):
    return driver.find_element(By.CSS_SELECTOR, 'button[aria-label="Sound"]')


def shows(driver):
    """The button's state: 'on' or 'off' (aria-pressed), with the kit's own flag."""
    pressed = sound_button(driver).get_attribute('aria-pressed')
    muted = driver.execute_script('return Module._kelmo_sound_muted()')
    return ('on' if pressed == 'true' else 'off'), ('off' if muted else 'on')


def kept(driver):
    return driver.execute_script('try { return localStorage.getItem("kelmo.sound"); } catch (e) { return "refused"; }')


def click(driver, element):
    ActionChains(driver, duration=0).click(element).perform()


def desktop(driver, url, results):
    page = {}

    def first_key():
        # A fresh profile: nothing kept yet.
        page['p'] = p = Page(driver, url + '?renderer=software', None)
        if state(driver) != 'suspended':
            raise AssertionError('the audio context is %s before any key' % state(driver))
        if shows(driver) != ('on', 'on'):
            raise AssertionError('a first visit starts with the sound %s' % (shows(driver),))
        p.tap('z')
        wait_for('the audio context running after Z', lambda: state(driver) == 'running', 5)
        if not driver.execute_async_script(HEARS, 3000):
            raise AssertionError('SDL gives the browser only silence after Z (the start sound)')

    def button_mutes():
        p = page['p']
        click(driver, sound_button(driver))
        wait_for('the context suspended', lambda: state(driver) == 'suspended', 5)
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

    results.run('the audio starts at the first key, with the game\'s sound in it', first_key)
    if 'p' not in page:
        return
    results.run('the Sound button mutes the game and suspends the audio, the game keeps the keys', button_mutes)
    results.run('M mutes and unmutes from the game, and the button follows', m_key)
    results.run('muted stays muted after a reload; the button unmutes', reload_keeps)
    results.run('without focus the page is silent', no_focus_is_silent)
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
        desktop(driver, url, results)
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
