#!/usr/bin/python3
"""Plays the web build in headless Chromium as a player would: keys in, screenshots out.

    web_test.py URL RESULTS_DIR LAYOUT

URL is the served site folder (http://127.0.0.1:PORT/), with the test pages beside it
(tools/web/test.sh makes them). The page runs SDL's software renderer (?renderer=software),
so the test reads the game's picture from the canvas's backing store, whatever the scale the
page shows it at (fill_test.py checks what the screen shows). LAYOUT holds the line of
kelmo-replay --layout: where the well and the texts lie. The pictures read are kept in
RESULTS_DIR. Ends with a line 'N passed, N failed'. Figures (frames a second, start-up
time) are printed, never asserted.

The helpers here (the browser, the page, the screen's cells) serve touch_test.py and the
page's benchmarks in bench/ too.
"""
import base64
import io
import os
import shutil
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from layout import LAYOUT

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
FRAME = Image.open(os.path.join(REPO, 'Bitmap', 'FieldFrame.png')).convert('RGB')
RESULT = Image.open(os.path.join(REPO, 'Bitmap', 'Result.bmp')).convert('RGB')
TITLE_COLOUR = (255, 200, 0)
WHITE = (255, 255, 255)
# Generous hang guards only; nothing is timed.
LOAD_TIMEOUT = 60
GAME_OVER_TIMEOUT = 120

CHROMIUM_FLAGS = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--window-size=1024,768',
]


# Selenium spreads each action over 250 ms unless told otherwise: a tap would be a key held
# for 15 frames, long enough for the side move to repeat.
def start_browser(extra_flags=(), without=()):
    profile = tempfile.mkdtemp(prefix='kelmo-chromium-')
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in [f for f in CHROMIUM_FLAGS if f not in without] + list(extra_flags):
        options.add_argument(flag)
    options.add_argument('--user-data-dir=' + profile)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    service = Service('/usr/bin/chromedriver')
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(30)
    return driver, profile


def stop_browser(driver, profile):
    try:
        driver.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def wait_for(what, check, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise AssertionError('timed out waiting for ' + what)


# The canvas's backing store at the picture's own size (the software renderer's 2D canvas).
PICTURE = '''
    var c = document.getElementById('canvas'), o = document.createElement('canvas');
    o.width = Module._kelmo_picture_width(); o.height = Module._kelmo_picture_height();
    var x = o.getContext('2d'); x.imageSmoothingEnabled = false; x.drawImage(c, 0, 0, o.width, o.height);
    return o.toDataURL('image/png');'''


class Page:
    def __init__(self, driver, url, shots):
        self.driver = driver
        self.shots = shots
        driver.get(url)
        wait_for('the first game frame',
                 lambda: driver.execute_script('return !!(window.Module && Module.calledRun && Module._kelmo_frames() > 0)'),
                 LOAD_TIMEOUT)
        self.canvas = driver.find_element(By.ID, 'canvas')

    def frames(self):
        return self.driver.execute_script('return Module._kelmo_frames()')

    def presents(self):
        """Browser frames that drew and presented the picture: only those where it changed."""
        return self.driver.execute_script('return Module._kelmo_presents()')

    def wait_frames(self, count):
        start = self.frames()
        wait_for('%d game frames' % count, lambda: self.frames() >= start + count, 30, 0.01)

    def shot(self, name=None):
        """The game's picture as it drew it: the canvas's backing store, one pixel of each
        whole-multiple block."""
        data = self.driver.execute_script(PICTURE)
        picture = Image.open(io.BytesIO(base64.b64decode(data.split(',', 1)[1]))).convert('RGB')
        if picture.size != LAYOUT.picture:
            raise AssertionError('the picture is %dx%d, not %dx%d' % (picture.size + LAYOUT.picture))
        if name:
            picture.save(os.path.join(self.shots, name + '.png'))
        return picture

    def keys(self, *keys, hold_frames=3):
        chain = ActionChains(self.driver, duration=0)
        for key in keys:
            chain.key_down(key, self.canvas)
        chain.perform()
        self.wait_frames(hold_frames)
        chain = ActionChains(self.driver, duration=0)
        for key in reversed(keys):
            chain.key_up(key, self.canvas)
        chain.perform()

    def tap(self, *keys):
        """Pressed and released between two frames: the kit latches it for one frame."""
        chain = ActionChains(self.driver, duration=0)
        for key in keys:
            chain.key_down(key, self.canvas)
        for key in reversed(keys):
            chain.key_up(key, self.canvas)
        chain.perform()
        self.wait_frames(3)


def count_colour(picture, box, colour):
    region = picture.crop(box)
    return sum(1 for p in region.getdata() if p == colour)


def frame_walls():
    """The field frame's walls and floor, where no block is ever drawn: boxes in the frame
    image, one cell thick."""
    c = LAYOUT.cell
    width, height = LAYOUT.field_frame[2:]
    return (0, 0, c, height), (width - c, 0, width, height), (0, height - c, width, height)


def frame_drawn(picture):
    x, y = LAYOUT.field_frame[:2]
    for box in frame_walls():
        got = picture.crop((x + box[0], y + box[1], x + box[2], y + box[3]))
        if list(got.getdata()) != list(FRAME.crop(box).getdata()):
            return False
    return True


def well_cells():
    """The well's cells (column, row) a block can be seen in, with their top-left corners:
    every row but row 0, which lies under NEXT."""
    columns, rows = LAYOUT.well[2] // LAYOUT.cell, LAYOUT.well[3] // LAYOUT.cell
    return [((column, row), LAYOUT.cell_at(column, row)) for row in range(1, rows) for column in range(columns)]


def block_cells(picture):
    """The well's cells (column, row) that differ from the empty well."""
    cells = set()
    c = LAYOUT.cell
    fx, fy = LAYOUT.field_frame[:2]
    for cell, (x, y) in well_cells():
        got = picture.crop((x, y, x + c, y + c))
        empty = FRAME.crop((x - fx, y - fy, x - fx + c, y - fy + c))
        if list(got.getdata()) != list(empty.getdata()):
            cells.add(cell)
    return cells


def falling_block(cells):
    """The cells joined to the highest one: the block in play, apart from what is locked
    below it (a square dropped out of the way stays in the well)."""
    if not cells:
        return set()
    start = min(cells, key=lambda cell: (cell[1], cell[0]))
    block, todo = {start}, [start]
    while todo:
        c, r = todo.pop()
        for near in ((c - 1, r), (c + 1, r), (c, r - 1), (c, r + 1)):
            if near in cells and near not in block:
                block.add(near)
                todo.append(near)
    return block


def is_square(cells):
    """Four cells two wide and two high: the block a turn leaves as it is."""
    s = shape(cells)
    return len(s) == 4 and max(c for c, _ in s) == 1 and max(r for _, r in s) == 1


def title_box():
    """The title's three lines (the longest 23 characters), from the title's place."""
    return LAYOUT.text_box(LAYOUT.title, 23, lines=3)


def game_over_label_box():
    return LAYOUT.text_box(LAYOUT.game_over_label, len('GameOver!!'))


def shape(cells):
    left = min(c for c, _ in cells)
    top = min(r for _, r in cells)
    return frozenset((c - left, r - top) for c, r in cells)


def text_mask(picture, box, colour):
    region = picture.crop(box)
    return [p == colour for p in region.getdata()]


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def run(self, name, test):
        print('--- ' + name, flush=True)
        try:
            test()
        except Exception as error:  # a failed check or a broken page: both fail the test
            self.failed += 1
            print('FAILED: %s: %s' % (name, error), flush=True)
        else:
            self.passed += 1
            print('ok: ' + name, flush=True)


def csp_violations(driver):
    """What the browser logged about the page's Content-Security-Policy since the last call:
    the page must need no more than its policy allows."""
    return [entry['message'] for entry in driver.get_log('browser')
            if 'content security policy' in entry['message'].lower()]


def no_csp_violations(driver, results):
    def test():
        found = csp_violations(driver)
        if found:
            raise AssertionError('%d violations: %s' % (len(found), ' | '.join(found[:5])))
    results.run('the page and the game keep to the Content-Security-Policy', test)


def main():
    url, shots = sys.argv[1], sys.argv[2]
    LAYOUT.load(sys.argv[3])
    os.makedirs(shots, exist_ok=True)
    results = Results()
    driver, profile = start_browser()
    try:
        play(driver, url, shots, results)
        missing_image(driver, url, shots, results)
        gamepad(driver, url, shots, results)
        ended(driver, url, shots, results)
        renderer_choice(driver, url, shots, results)
        short_windows(driver, url, shots, results)
        no_csp_violations(driver, results)
    finally:
        stop_browser(driver, profile)
    print('%d passed, %d failed' % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


def play(driver, url, shots, results):
    page = {}

    def title():
        page['p'] = p = Page(driver, url + '?renderer=software', shots)
        shot = p.shot('title')
        if count_colour(shot, title_box(), TITLE_COLOUR) < 300:
            raise AssertionError('no title text in Kelmo yellow')
        if count_colour(shot, (0, 0) + LAYOUT.picture, WHITE) != 0 or frame_drawn(shot):
            raise AssertionError('the title shows more than the title')
        first = driver.execute_script('return Module.kelmoFirstFrameMs')
        print('figure: page load to title %.0f ms (navigation start to the first game frame)' % first)

    def sharp_double_size():
        p = page['p']
        one = p.shot()
        # A room (what the line under the picture leaves, at the width it wraps at) of exactly
        # twice the picture's height, and wider.
        def viewport(height):
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': 1400, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        try:
            viewport(1200)
            line = driver.execute_script('return innerHeight - document.getElementById("stage").getBoundingClientRect().height')
            viewport(2 * LAYOUT.picture[1] + int(round(line)))
            wait_for('the canvas at 2x', lambda: p.canvas.size['width'] == 2 * LAYOUT.picture[0] and driver.execute_script(
                'return document.getElementById("canvas").width') == 2 * LAYOUT.picture[0], 5)
            p.wait_frames(2)
            two = Image.open(io.BytesIO(p.canvas.screenshot_as_png)).convert('RGB')
            two.save(os.path.join(shots, 'title-2x.png'))
            box = p.canvas.rect
            view = driver.execute_script('return [innerWidth, innerHeight]')
        finally:
            driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        if two.size != (2 * LAYOUT.picture[0], 2 * LAYOUT.picture[1]):
            raise AssertionError('the 2x picture shows at %r' % (two.size,))
        if list(two.resize(LAYOUT.picture, Image.NEAREST).getdata()) != list(one.getdata()):
            raise AssertionError('the 2x picture is not the 1x picture in sharp 2x2 blocks')
        for y in range(0, two.size[1], 2):
            for x in range(0, two.size[0], 2):
                if two.getpixel((x, y)) != two.getpixel((x + 1, y + 1)):
                    raise AssertionError('the 2x picture is blurred at (%d, %d)' % (x, y))
        if abs(box['x'] * 2 + box['width'] - view[0]) > 1:
            raise AssertionError('the canvas is not centred: %r in a %r view' % (box, view))

    def keys_stay_on_the_page():
        p = page['p']
        driver.execute_script('''
            window.kelmoKeys = [];
            window.addEventListener('keydown', function (e) { kelmoKeys.push(e.key + ':' + e.defaultPrevented); });''')
        for key in (Keys.ARROW_UP, Keys.SPACE, Keys.ARROW_DOWN):
            p.tap(key)
        seen = driver.execute_script('return kelmoKeys')
        if seen != ['ArrowUp:true', ' :true', 'ArrowDown:true']:
            raise AssertionError('keys the game takes reach the page: %s' % seen)
        if driver.execute_script('return window.scrollY') != 0:
            raise AssertionError('the page scrolled')

    def fullscreen():
        p = page['p']
        for keys in ((Keys.F11,), (Keys.ALT, Keys.ENTER)):
            p.tap(*keys)
            wait_for('fullscreen after %r' % (keys,),
                     lambda: driver.execute_script('return document.fullscreenElement && document.fullscreenElement.id'), 5)
            p.tap(*keys)
            wait_for('leaving fullscreen after %r' % (keys,),
                     lambda: driver.execute_script('return document.fullscreenElement === null'), 5)

    def still_title_drawn_once():
        p = page['p']
        p.wait_frames(5)
        before = p.presents()
        p.wait_frames(60)
        drawn = p.presents() - before
        if drawn != 0:
            raise AssertionError('the title, standing still, was drawn %d times in 60 frames' % drawn)
        page['presents'] = p.presents()

    def z_starts():
        p = page['p']
        p.tap('z')
        shot = wait_for('the field frame', lambda: (lambda s: s if frame_drawn(s) else None)(p.shot()), 5)
        shot.save(os.path.join(shots, 'game.png'))
        if 'presents' in page and p.presents() <= page['presents']:
            raise AssertionError('the game screen came with no present counted')

    def move_and_turn():
        p = page['p']
        # An O block turns into itself: drop it and take the next one.
        for attempt in range(16):
            before = falling_block(block_cells(p.shot()))
            if len(before) != 4:
                p.wait_frames(10)  # still partly under NEXT, or not yet dealt
                continue
            if not is_square(before):
                break
            p.keys(Keys.ARROW_DOWN, hold_frames=40)
            p.wait_frames(40)
        moves = [(Keys.ARROW_LEFT, -1), (Keys.ARROW_RIGHT, 1), (Keys.ARROW_RIGHT, 1)]
        for key, step in moves:
            before = falling_block(block_cells(p.shot()))
            p.tap(key)
            after = falling_block(block_cells(p.shot('after-' + ('left' if step < 0 else 'right'))))
            shift = min(c for c, _ in after) - min(c for c, _ in before)
            if shift != step or shape(after) != shape(before):
                raise AssertionError('%s moved the block by %d (cells %s -> %s)' % (key, shift, sorted(before), sorted(after)))
        before = falling_block(block_cells(p.shot()))
        p.tap('z')
        after = falling_block(block_cells(p.shot('after-turn')))
        if len(after) != 4 or shape(after) == shape(before):
            raise AssertionError('Z did not turn the block (cells %s -> %s)' % (sorted(before), sorted(after)))

    def frames_a_second():
        p = page['p']
        # The game's own count of frames, over at least 10 s of wall clock.
        a = driver.execute_script('return [Module._kelmo_frames(), performance.now()]')
        time.sleep(10.5)
        b = driver.execute_script('return [Module._kelmo_frames(), performance.now()]')
        print('figure: %.2f game frames a second over %.1f s (software renderer, headless Chromium)'
              % ((b[0] - a[0]) * 1000 / (b[1] - a[1]), (b[1] - a[1]) / 1000))
        del p

    def stands_still_without_focus():
        p = page['p']
        driver.execute_script('document.getElementById("canvas").blur()')
        time.sleep(0.3)
        a = p.frames()
        time.sleep(1)
        b = p.frames()
        if b != a:
            raise AssertionError('%d frames ran without keyboard focus' % (b - a))
        status = driver.find_element(By.ID, 'status').text
        if 'paused' not in status:
            raise AssertionError('the page does not say the game is paused: %r' % status)
        ActionChains(driver, duration=0).click(p.canvas).perform()
        p.wait_frames(10)

    def game_over_and_result():
        p = page['p']
        chain = ActionChains(driver, duration=0)
        chain.key_down(Keys.ARROW_DOWN, p.canvas).perform()
        try:
            shot = wait_for('game over', lambda: (lambda s: s if count_colour(s, game_over_label_box(), WHITE) > 50 else None)(p.shot()),
                            GAME_OVER_TIMEOUT, 0.5)
        finally:
            ActionChains(driver, duration=0).key_up(Keys.ARROW_DOWN, p.canvas).perform()
        p.wait_frames(3)
        over = p.shot('game-over')
        p.tap('z')
        result = wait_for('the result screen',
                          lambda: (lambda s: s if count_colour(s, (0, 0, 200, 200), (0, 0, 0)) < 100 else None)(p.shot()), 5)
        result.save(os.path.join(shots, 'result.png'))
        # Result.bmp everywhere but the score, which is the game's last SCORE in white.
        score = LAYOUT.text_box(LAYOUT.result_score, 8)
        for y in range(0, LAYOUT.picture[1], 4):
            for x in range(0, LAYOUT.picture[0], 4):
                in_score = score[0] <= x < score[2] and score[1] <= y < score[3]
                if not in_score and result.getpixel((x, y)) != RESULT.getpixel((x, y)):
                    raise AssertionError('result screen differs from Result.bmp at (%d, %d)' % (x, y))
        # The digits after "SCORE " during play.
        digits = [n for n in range(1, 8)
                  if text_mask(result, LAYOUT.text_box(LAYOUT.result_score, n), WHITE) ==
                  text_mask(over, LAYOUT.text_box(LAYOUT.score, n, skip=6), WHITE)
                  and any(text_mask(over, LAYOUT.text_box(LAYOUT.score, 1, skip=6 + n - 1), WHITE))]
        if not digits:
            raise AssertionError('the result screen does not show the score the game showed')
        del shot

    results.run('title screen', title)
    if 'p' not in page:
        return
    results.run('a room of exactly 2x: centred, sharp 2x picture', sharp_double_size)
    results.run('arrows and Space do not reach the page', keys_stay_on_the_page)
    results.run('F11 and Alt+Enter toggle fullscreen', fullscreen)
    results.run('the title standing still is drawn once', still_title_drawn_once)
    results.run('Z starts the game: the field frame is drawn', z_starts)
    results.run('arrows move and Z turns the block', move_and_turn)
    results.run('game frames a second', frames_a_second)
    results.run('no keyboard focus: the game stands still, a click resumes it', stands_still_without_focus)
    results.run('a game played to game over, then the result with its score', game_over_and_result)


def missing_image(driver, url, shots, results):
    def test():
        p = Page(driver, url + 'missing-frame.html?renderer=software', shots)
        shot = p.shot('missing-frame')
        if count_colour(shot, LAYOUT.text_box(LAYOUT.frame_error_line, 56, lines=2), WHITE) < 400:
            raise AssertionError('no failure line for Bitmap\\FieldFrame.png')
        p.tap('z')
        p.wait_frames(10)
        if frame_drawn(p.shot()) or count_colour(p.shot(), title_box(), TITLE_COLOUR) < 300:
            raise AssertionError('Z left the title although an image is missing')
    results.run('a missing image shows its failure line', test)


def gamepad(driver, url, shots, results):
    def test():
        p = Page(driver, url + 'gamepad.html?renderer=software', shots)

        def press(button, frames=3):
            driver.execute_script('kelmoPad(arguments[0], true)', button)
            p.wait_frames(frames)
            driver.execute_script('kelmoPad(arguments[0], false)', button)
            p.wait_frames(3)

        press(0)  # A: Z
        wait_for('the field frame after A', lambda: frame_drawn(p.shot()), 5)
        p.wait_frames(20)
        before = falling_block(block_cells(p.shot()))
        press(14, frames=1)  # d-pad left
        after = falling_block(block_cells(p.shot('gamepad-left')))
        if min(c for c, _ in after) - min(c for c, _ in before) != -1:
            raise AssertionError('d-pad left moved the block from %s to %s' % (sorted(before), sorted(after)))
    results.run('a standard gamepad: A starts, the d-pad moves', test)


def ended(driver, url, shots, results):
    def test():
        p = Page(driver, url + '?renderer=software', shots)
        ActionChains(driver, duration=0).key_down(Keys.ESCAPE, p.canvas).key_up(Keys.ESCAPE, p.canvas).perform()
        wait_for('the ended message',
                 lambda: 'ended' in driver.find_element(By.ID, 'message').text, 5)
        if driver.execute_script('return getComputedStyle(document.getElementById("canvas")).visibility') != 'hidden':
            raise AssertionError('the last picture stays on the page')
        # The message's lines stay lines: the box is a flex box.
        text = driver.find_element(By.ID, 'message').text
        if text.splitlines() != ['The game has ended.', 'Play again']:
            raise AssertionError('the message reads %r' % text)
    results.run('Esc ends the game and the page says so, on two lines', test)


# Which renderer the page asked SDL for, and whether the canvas holds a 2D context (SDL's
# software renderer) rather than WebGL.
RENDERER = '''return [Module.kelmoRenderer, document.getElementById('canvas').getContext('2d') !== null]'''


def renderer_choice(driver, url, shots, results):
    """Headless Chromium here has no GPU: its WebGL is SwiftShader, a software fallback, and
    the page takes SDL's software renderer by itself; ?renderer=opengl keeps WebGL."""
    cases = [('', ['software', True]), ('?renderer=opengl', ['opengl', False]), ('?renderer=software', ['software', True])]

    def test():
        for query, want in cases:
            Page(driver, url + query, shots)
            got = driver.execute_script(RENDERER)
            if got != want:
                raise AssertionError('%s: renderer %r, 2D canvas %r; wanted %r' % (query or 'no query', got[0], got[1], want))
    results.run('without a GPU the page takes SDL\'s software renderer; ?renderer=opengl keeps WebGL, '
                '?renderer=software the software one', test)


def short_windows(driver, url, shots, results):
    """A window shorter than the picture shows it whole, smaller, as the desktop's does."""
    def test():
        try:
            for width, height in ((640, 400), (1366, 300)):
                driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                    'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
                Page(driver, url + '?renderer=software', shots)
                fit = driver.execute_script('return KelmoFit.state()')
                left, top, right, bottom = driver.execute_script(
                    'var b = document.getElementById("view").getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]')
                if (fit['width'], fit['height']) != LAYOUT.picture or fit['scale'] >= 1:
                    raise AssertionError('%dx%d: shows %r' % (width, height, fit))
                # The well's frame, where the picture's scale puts it, lies whole in the window.
                x, y, w, h = LAYOUT.field_frame
                css = fit['scale']
                frame = (left + x * css, top + y * css, left + (x + w) * css, top + (y + h) * css)
                if frame[0] < -0.5 or frame[1] < -0.5 or frame[2] > width + 0.5 or frame[3] > height + 0.5:
                    raise AssertionError('%dx%d: the well\'s frame at %r is cut' % (width, height, frame))
                print('figure: a %dx%d window shows the picture at %.2fx' % (width, height, fit['scale']))
        finally:
            driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
    results.run('a short window (640 x 400, 1366 x 300) shows the whole picture smaller, the well\'s frame whole',
                test)


if __name__ == '__main__':
    sys.exit(main())
