"""The browser engines players use, driven alike for the page's tests (fill_test.py):

    chromium   Debian's chromium through chromedriver (Selenium), headless
    firefox    Debian's firefox-esr through WebDriver BiDi with puppeteer-core
               (tests/web/firefox/bridge.js; KELMO_PUPPETEER names its node_modules), headless,
               without DISPLAY
    webkit     Debian's WebKitGTK: its MiniBrowser through WebKitWebDriver (Selenium), on the
               X display the caller gives it (DISPLAY; tools/web/test.sh starts a private Xvfb)

    engine = engines.start(NAME)
    engine.viewport(WIDTH, HEIGHT)   the page's viewport in CSS px, at one screen pixel each
    engine.get(URL)
    engine.js(BODY, *ARGS)           runs a function body (with `return`) in the page
    engine.key(KEY, down)            a key pressed or released ('z', 'ArrowDown', 'Escape')
    engine.screenshot()              the viewport, a PIL image
    engine.quit()

Only Chromium emulates touch (tests/web/touch_test.py); fill_test.py plays the touch layout
of the others with touches made by the page's own script.
"""
import base64
import io
import json
import os
import subprocess
import time
import urllib.parse

from PIL import Image
from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import web_test

HERE = os.path.dirname(os.path.abspath(__file__))
SELENIUM_KEYS = {'ArrowDown': Keys.ARROW_DOWN, 'ArrowLeft': Keys.ARROW_LEFT, 'ArrowRight': Keys.ARROW_RIGHT,
                 'Escape': Keys.ESCAPE, 'Enter': Keys.ENTER, 'Alt': Keys.ALT, 'F11': Keys.F11}
MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'


def png(data):
    return Image.open(io.BytesIO(data)).convert('RGB')


class SeleniumEngine:
    def __init__(self, name, driver, cleanup=None):
        self.name = name
        self.driver = driver
        self.cleanup = cleanup

    def get(self, url):
        self.driver.get(url)

    def js(self, body, *args):
        return self.driver.execute_script(body, *args)

    def key(self, key, down):
        chain = ActionChains(self.driver, duration=0)
        key = SELENIUM_KEYS.get(key, key)
        (chain.key_down if down else chain.key_up)(key)
        chain.perform()

    def screenshot(self):
        return png(self.driver.get_screenshot_as_png())

    def quit(self):
        if self.cleanup:
            self.cleanup()
        else:
            self.driver.quit()


class Chromium(SeleniumEngine):
    def __init__(self):
        driver, profile = web_test.start_browser()
        super().__init__('chromium', driver, lambda: web_test.stop_browser(driver, profile))

    def viewport(self, width, height):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})


class WebKit(SeleniumEngine):
    """MiniBrowser's window is never narrower than its toolbar (some 450 px): a narrower
    viewport is a frame of that size in frame-host.html (beside the served page; the page's
    own policy still holds inside it), and the test's scripts and screenshots see only the
    frame."""

    def __init__(self):
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument('--automation')
        super().__init__('webkit', webdriver.WebKitGTK(executable_path='/usr/bin/WebKitWebDriver', options=options))
        self.driver.set_script_timeout(30)
        self.framed = None

    def viewport(self, width, height):
        self.driver.switch_to.default_content()
        self.framed = None
        # The window's size takes the browser's own frame too: sized again by what is missing.
        self.driver.set_window_size(width, height)
        for _ in range(3):
            inner = self.js('return [innerWidth, innerHeight]')
            if inner == [width, height]:
                return
            if inner[0] > width and not self.framed:
                self.framed = (width, height)
                width, height = inner[0] + 10, height + 10
            outer = self.driver.get_window_size()
            self.driver.set_window_size(outer['width'] + width - inner[0], outer['height'] + height - inner[1])
            time.sleep(0.2)
        raise AssertionError('WebKit gives a %r viewport, not %d x %d' % (inner, width, height))

    def get(self, url):
        if not self.framed:
            self.driver.get(url)
            return
        self.driver.switch_to.default_content()
        self.driver.get(urllib.parse.urljoin(url, 'frame-host.html'))
        self.js('var f = document.getElementById("phone"); f.style.width = arguments[0] + "px";'
                'f.style.height = arguments[1] + "px"; f.src = arguments[2];', self.framed[0], self.framed[1], url)
        self.driver.switch_to.frame('phone')

    def screenshot(self):
        if not self.framed:
            return super().screenshot()
        self.driver.switch_to.default_content()
        try:
            box = self.js('var b = document.getElementById("phone").getBoundingClientRect();'
                          'return [b.left, b.top, b.right, b.bottom]')
            return super().screenshot().crop(tuple(int(round(v)) for v in box))
        finally:
            self.driver.switch_to.frame('phone')


class Firefox:
    name = 'firefox'

    def __init__(self):
        env = dict(os.environ)
        env.pop('DISPLAY', None)
        if not env.get('KELMO_PUPPETEER'):
            raise AssertionError('KELMO_PUPPETEER names no node_modules with puppeteer-core (tools/web/env.sh)')
        self.process = subprocess.Popen(['node', os.path.join(HERE, 'firefox', 'bridge.js')], env=env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def call(self, command):
        self.process.stdin.write(json.dumps(command) + '\n')
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError('the Firefox bridge ended (exit %r)' % self.process.poll())
        answer = json.loads(line)
        if 'error' in answer:
            raise AssertionError('Firefox: %s: %s' % (command['cmd'], answer['error']))
        return answer['value']

    def viewport(self, width, height):
        self.call({'cmd': 'viewport', 'width': width, 'height': height})

    def get(self, url):
        self.call({'cmd': 'goto', 'url': url})

    def js(self, body, *args):
        return self.call({'cmd': 'eval', 'expression': '(function () {\n%s\n}).apply(null, %s)' % (body, json.dumps(args))})

    def key(self, key, down):
        self.call({'cmd': 'key', 'key': key, 'down': down})

    def screenshot(self):
        return png(base64.b64decode(self.call({'cmd': 'screenshot'})))

    def quit(self):
        try:
            self.call({'cmd': 'quit'})
        except (AssertionError, OSError, ValueError):
            pass
        try:
            self.process.stdin.close()
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


ENGINES = {'chromium': Chromium, 'firefox': Firefox, 'webkit': WebKit}


def start(name):
    return ENGINES[name]()
