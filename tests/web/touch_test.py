#!/usr/bin/python3
"""Plays the web build on emulated phones in headless Chromium: fingers in, screenshots out.

    touch_test.py SITE_DIR RESULTS_DIR LAYOUT

One browser session per layout: a landscape phone (844 x 390 CSS px at 3x) and a portrait
one (390 x 844 at 3x), both with touch and no keyboard (CDP device metrics and touch
emulation; fingers through CDP Input.dispatchTouchEvent). The site is served from a copy
in RESULTS_DIR/serve by a server this script starts and stops itself (on a free port of
127.0.0.1), so that it can take the network away and deploy another build. Page
screenshots are kept in RESULTS_DIR. LAYOUT holds the line of kelmo-replay --layout (see
web_test.py). Ends with a line 'N passed, N failed'.

While a block falls, the page shows only the play area, as large as the room allows: in
portrait the well's frame, measured on a screenshot, spans half the screen's width or
more; in landscape the play area fills the height; at game over the label, the banner and
the prompt are in view (fill_test.py's checks, here with real touches on a 3x phone).
"""
import base64
import functools
import http.server
import io
import os
import shutil
import socket
import sys
import threading
import time

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import fill_test
import web_test
from layout import LAYOUT
from web_test import FRAME, RESULT, TITLE_COLOUR, WHITE, Results, count_colour, title_box, wait_for

CONTROLS = ['Left', 'Right', 'Down', 'Turn', 'Turn back', 'Quit', 'Fullscreen']
LANDSCAPE = (844, 390)
PORTRAIT = (390, 844)


class Server:
    """The site folder on 127.0.0.1:port, stopped and started again on the same port."""

    def __init__(self, folder):
        self.folder = folder
        probe = socket.socket()
        probe.bind(('127.0.0.1', 0))
        self.port = probe.getsockname()[1]
        probe.close()
        self.httpd = None
        self.start()

    def start(self):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        handler = functools.partial(Quiet, directory=self.folder)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', self.port), handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def like(picture, reference, box, step=2):
    """The share of pixels in box (sampled every step) that come close to the reference's.
    A screenshot at a fractional scale is no exact copy: a row or column of game pixels may
    shift by one, and shades come back a few steps off."""
    same = total = 0
    for y in range(box[1], box[3], step):
        for x in range(box[0], box[2], step):
            total += 1
            same += sum(abs(a - b) for a, b in zip(picture.getpixel((x, y)), reference.getpixel((x, y)))) <= 30
    return same / total


def frame_shown(picture):
    # The field frame's walls and floor, where no block is ever drawn.
    x, y = LAYOUT.field_frame[:2]
    frame = Image.new('RGB', LAYOUT.picture)
    frame.paste(FRAME, (x, y))
    return min(like(picture, frame, (x + bx0, y + by0, x + bx1, y + by1), 1)
               for bx0, by0, bx1, by1 in web_test.frame_walls()) > 0.8


def cells(picture):
    """The well's cells (column, row) that hold a block, from the middle half of each cell
    (the edges of a cell may take a neighbour's pixel at a fractional scale)."""
    found = set()
    fx, fy = LAYOUT.field_frame[:2]
    quarter = LAYOUT.cell // 4
    for cell, (x, y) in web_test.well_cells():
        differ = 0
        for py in range(y + quarter, y + 3 * quarter):
            for px in range(x + quarter, x + 3 * quarter):
                got = picture.getpixel((px, py))
                empty = FRAME.getpixel((px - fx, py - fy))
                differ += sum(abs(a - b) for a, b in zip(got, empty)) > 60
        if differ > 2 * quarter * quarter:
            found.add(cell)
    return found


def block(picture):
    """The block in play: what a square dropped out of the way leaves below is not part of it."""
    return web_test.falling_block(cells(picture))


def shape(found):
    return web_test.shape(found) if found else frozenset()


class Phone:
    def __init__(self, driver, size, shots):
        self.driver = driver
        self.shots = shots
        self.cdp = driver.execute_cdp_cmd
        self.size = size
        landscape = size[0] > size[1]
        self.cdp('Emulation.setDeviceMetricsOverride', {
            'width': size[0], 'height': size[1], 'deviceScaleFactor': 3, 'mobile': True,
            'screenOrientation': {'type': 'landscapePrimary' if landscape else 'portraitPrimary',
                                  'angle': 90 if landscape else 0}})
        self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        self.fingers = {}
        self.frame_offset = (0, 0)

    def load(self, url):
        self.driver.get(url)
        self.wait_started()

    def wait_started(self):
        wait_for('the first game frame',
                 lambda: self.driver.execute_script(
                     'return !!(window.Module && Module.calledRun && Module._kelmo_frames() > 0)'),
                 web_test.LOAD_TIMEOUT)

    def frames(self):
        return self.driver.execute_script('return Module._kelmo_frames()')

    def wait_frames(self, count):
        start = self.frames()
        wait_for('%d game frames' % count, lambda: self.frames() >= start + count, 30, 0.01)

    def rect(self, label):
        """A control (by its accessible name), the canvas ('canvas'), the part of the
        picture shown ('view') or the line of what to tap ('tap'), in CSS px of the top page."""
        r = self.driver.execute_script('''
            var e = ['canvas', 'view', 'tap'].indexOf(arguments[0]) >= 0 ? document.getElementById(arguments[0])
                                              : document.querySelector('[aria-label="' + arguments[0] + '"]');
            var b = e.getBoundingClientRect(), s = getComputedStyle(e);
            return [b.left, b.top, b.right, b.bottom, s.display !== 'none' && s.visibility !== 'hidden' && b.width > 0];''',
            label)
        dx, dy = self.frame_offset
        return (r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy), r[4]

    def centre(self, label):
        (left, top, right, bottom), _ = self.rect(label)
        return (left + right) / 2, (top + bottom) / 2

    def touch(self, kind, points):
        self.cdp('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': [
            {'x': x, 'y': y, 'id': finger} for finger, (x, y) in points]})

    def down(self, finger, where):
        self.fingers[finger] = self.centre(where) if isinstance(where, str) else where
        self.touch('touchStart', self.fingers.items())

    def move(self, finger, where):
        self.fingers[finger] = self.centre(where) if isinstance(where, str) else where
        self.touch('touchMove', self.fingers.items())

    def up(self, finger):
        # This Chromium lifts the fingers a touchEnd names, and keeps the others down.
        self.touch('touchEnd', [(finger, self.fingers.pop(finger))])

    def tap(self, label):
        self.down(9, label)
        self.up(9)
        self.wait_frames(3)

    def screenshot(self, clip=None):
        args = {'format': 'png'}
        if clip:
            args['clip'] = {'x': clip[0], 'y': clip[1], 'width': clip[2] - clip[0], 'height': clip[3] - clip[1],
                            'scale': 1}
        return Image.open(io.BytesIO(base64.b64decode(self.cdp('Page.captureScreenshot', args)['data']))).convert('RGB')

    def picture(self, name=None):
        """The game's picture at its own size, as the game drew it (the canvas's backing
        store), whatever part of it the page shows at whatever scale."""
        data = self.driver.execute_script(web_test.PICTURE)
        picture = Image.open(io.BytesIO(base64.b64decode(data.split(',', 1)[1]))).convert('RGB')
        if name:
            picture.save(os.path.join(self.shots, name + '.png'))
        return picture

    def save_page(self, name):
        shot = self.screenshot()
        shot.save(os.path.join(self.shots, name + '.png'))
        return shot

    def rects(self):
        """What the page shows (fill_test.RECTS): the stage, the view, the fit, the controls."""
        return self.driver.execute_script(fill_test.RECTS, CONTROLS)

    def ratio(self):
        return self.driver.execute_script('return devicePixelRatio')


def check_layout(phone, name, share):
    """The controls inside the viewport, off the picture, 48 x 48 CSS px or more; the
    picture takes share of the width (portrait) or of the height (landscape)."""
    width, height = phone.size
    picture, _ = phone.rect('view')
    for label in CONTROLS:
        box, shown = phone.rect(label)
        if not shown:
            raise AssertionError('%s is not shown' % label)
        if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
            raise AssertionError('%s lies outside the viewport: %r' % (label, box))
        if box[2] - box[0] < 48 or box[3] - box[1] < 48:
            raise AssertionError('%s is smaller than 48 x 48: %r' % (label, box))
        if box[0] < picture[2] and picture[0] < box[2] and box[1] < picture[3] and picture[1] < box[3]:
            raise AssertionError('%s lies on the picture: %r over %r' % (label, box, picture))
    if width < height:
        got, need = (picture[2] - picture[0]) / width, share
    else:
        got, need = (picture[3] - picture[1]) / height, share
    print('figure: %s picture %.1f x %.1f CSS px (%.0f %% of the %s)'
          % (name, picture[2] - picture[0], picture[3] - picture[1], 100 * got, 'width' if width < height else 'height'))
    if got < need:
        raise AssertionError('the picture takes %.0f %%, not %.0f %%' % (100 * got, 100 * need))
    phone.save_page(name)


TAPS = {'title': 'Tap ↻ to start', 'play': '◀ ▶ move · ▼ drop · ↻ ↺ turn', 'game over': 'Tap ↻ for the result',
        'result': 'Hold Quit to leave'}


def expect_tap(phone, scene):
    """The line outside the picture says what the scene waits for, in the controls' names,
    inside the viewport and off the picture; on a portrait phone's title and result, just
    under the picture."""
    want = TAPS[scene]
    wait_for('the line to say %r' % want, lambda: phone.driver.execute_script(
        'return document.getElementById("tap").textContent') == want, 5)
    box, visible = phone.rect('tap')
    picture, _ = phone.rect('view')
    width, height = phone.size
    if not visible or box[2] - box[0] < 1 or box[3] - box[1] < 1:
        raise AssertionError('the line %r is not shown' % want)
    if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
        raise AssertionError('the line lies outside the viewport: %r' % (box,))
    if box[0] < picture[2] and picture[0] < box[2] and box[1] < picture[3] and picture[1] < box[3]:
        raise AssertionError('the line lies on the picture: %r over %r' % (box, picture))
    if width < height and scene in ('title', 'result') and box[1] - picture[3] > 48:
        raise AssertionError('the line is %.0f px under the picture, not in the room just under it' % (box[1] - picture[3]))


def shown(phone, what, test):
    """The page's rectangles (Phone.rects) once the part shown passes test and the backing
    store is the multiple the page asked for."""
    def ready():
        r = phone.rects()
        return r if r['fit'] and test(r['fit']) and r['backing'] == r['fit']['multiple'] * LAYOUT.picture[0] else None
    wait_for(what, ready, 5)
    phone.wait_frames(2)
    return ready()


def play_view(phone, name):
    """While a block falls: the play area alone, as large as the room allows. Returns the
    page's rectangles and the well's frame on a screenshot (screen pixels), after checking
    that the screenshot shows the frame and the score where the page puts them."""
    r = shown(phone, 'the play area in view', lambda fit: fit['width'] < LAYOUT.picture[0])
    fit = r['fit']
    if (fit['x'], fit['y'], fit['width'], fit['height']) != LAYOUT.play_area:
        raise AssertionError('while a block falls the page shows %r, not the play area %r' % (fit, LAYOUT.play_area))
    ratio = phone.ratio()
    shot = phone.save_page(name)
    fill_test.boxes_in_view(r, shot, phone.picture(), [('the well\'s frame', fill_test.box_of(LAYOUT.field_frame)),
                                                       ('the score', LAYOUT.text_box(LAYOUT.score, 12))], ratio)
    frame = fill_test.frame_on_screen(shot, r, ratio)
    view, stage = r['view'], r['stage']
    print('figure: %s: the play area %.0f x %.0f CSS px (%.0f %% of the room\'s height, %.2f screen px a game pixel, '
          'backing store %dx); the well\'s frame %d x %d screen px on the screenshot, %.0f %% of the screen\'s width'
          % (name, view[2] - view[0], view[3] - view[1], 100 * (view[3] - view[1]) / (stage[3] - stage[1]), fit['scale'],
             fit['multiple'], frame[2] - frame[0], frame[3] - frame[1], 100 * (frame[2] - frame[0]) / (phone.size[0] * ratio)))
    return r, frame


def game_over_view(phone, name):
    """Once the game is over, the view widens: the label at the left edge, the banner and the
    prompt in view, on a screenshot."""
    r = shown(phone, 'the view widened', lambda fit: fit['width'] > LAYOUT.play_area[2])
    shot = phone.save_page(name)
    fill_test.boxes_in_view(r, shot, phone.picture(), fill_test.game_over_boxes(), phone.ratio())


def falling_block(phone):
    """Waits for a falling block that turns into another shape (not the square); drops
    others with Down."""
    for attempt in range(16):
        found = block(phone.picture())
        if len(found) != 4:
            phone.wait_frames(10)  # still partly under NEXT, or not yet dealt
            continue
        if not web_test.is_square(found):
            return found
        phone.down(0, 'Down')
        phone.wait_frames(40)
        phone.up(0)
        phone.wait_frames(40)
    raise AssertionError('no block other than the square in 16 tries')


def hold_down_to_game_over(phone):
    """Down held on the d-pad until the stack tops out and "GameOver!!" shows."""
    phone.down(0, 'Down')
    try:
        wait_for('game over', lambda: count_colour(phone.picture(), web_test.game_over_label_box(), WHITE) > 50,
                 web_test.GAME_OVER_TIMEOUT, 0.5)
    finally:
        phone.up(0)
    phone.wait_frames(3)


def landscape(driver, url, server, serve, shots, results):
    phone = Phone(driver, LANDSCAPE, shots)
    phone.load(url + '?renderer=software')

    def layout():
        check_layout(phone, 'landscape-title', 0.85)
        expect_tap(phone, 'title')

    def turn_starts():
        phone.tap('Turn')
        wait_for('the field frame', lambda: frame_shown(phone.picture()), 5)
        expect_tap(phone, 'play')
        phone.save_page('landscape-game')

    def play_area_fills_height():
        r, frame = play_view(phone, 'landscape-play')
        view, stage = r['view'], r['stage']
        if view[3] - view[1] < fill_test.FILL * (stage[3] - stage[1]):
            raise AssertionError('the play area takes %.0f of %.0f px of height' % (view[3] - view[1], stage[3] - stage[1]))
        # The frame's floor on the screenshot is where the play area's bottom puts it.
        want = fill_test.to_screen(r, fill_test.box_of(LAYOUT.field_frame))[3] * phone.ratio()
        if abs(frame[3] - want) > 2 * phone.ratio():
            raise AssertionError('the frame ends %d screen px down, not %.0f' % (frame[3], want))

    def hold_and_tap():
        falling_block(phone)
        # Room on both sides, so the wall stops neither the move nor the turn.
        for _ in range(2):
            phone.tap('Right')
        # Where a turn alone takes the block; three more turns bring it back.
        phone.tap('Turn')
        turned = block(phone.picture())
        for _ in range(3):
            phone.tap('Turn')
        # Left held (briefly: its repeat starts after ten frames) while a second finger taps.
        phone.down(0, 'Left')
        phone.down(1, 'Turn')
        phone.up(1)
        phone.up(0)
        phone.wait_frames(3)
        both = block(phone.picture('hold-left-tap-turn'))
        if len(both) != 4 or shape(both) != shape(turned) or min(c for c, _ in both) >= min(c for c, _ in turned):
            raise AssertionError('Left held and Turn tapped gave %s; Turn alone gave %s' % (sorted(both), sorted(turned)))

    def no_page_movement():
        view = 'return [scrollX, scrollY, visualViewport.scale, visualViewport.offsetLeft, visualViewport.offsetTop]'
        before = driver.execute_script(view)
        picture, _ = phone.rect('view')
        mid = ((picture[0] + picture[2]) / 2, (picture[1] + picture[3]) / 2)
        # A swipe from the d-pad across the picture, a pinch on the picture, a double tap.
        start = phone.centre('Left')
        phone.down(0, start)
        for i in range(1, 11):
            phone.move(0, (start[0] + (mid[0] - start[0]) * i / 10, start[1] + (mid[1] - start[1]) * i / 10))
        phone.up(0)
        phone.down(0, (mid[0] - 10, mid[1]))
        phone.down(1, (mid[0] + 10, mid[1]))
        for i in range(1, 11):
            phone.move(0, (mid[0] - 10 - 8 * i, mid[1] - 4 * i))
            phone.move(1, (mid[0] + 10 + 8 * i, mid[1] + 4 * i))
        phone.up(1)
        phone.up(0)
        for _ in range(2):
            phone.down(0, mid)
            phone.up(0)
        time.sleep(0.5)
        after = driver.execute_script(view)
        if after != before:
            raise AssertionError('the page moved: %r -> %r' % (before, after))

    def top_out_and_result():
        hold_down_to_game_over(phone)
        phone.picture('phone-game-over')
        game_over_view(phone, 'landscape-game-over')
        expect_tap(phone, 'game over')
        phone.tap('Turn')
        result = wait_for('the result screen',
                          lambda: (lambda p: p if like(p, RESULT, (0, 0, LAYOUT.picture[0], LAYOUT.picture[1] // 2), 4) > 0.8
                                   else None)(phone.picture()), 5)
        result.save(os.path.join(shots, 'phone-result.png'))
        if count_colour(result, LAYOUT.text_box(LAYOUT.result_score, 8), WHITE) < 10:
            raise AssertionError('the result screen shows no score')
        shown(phone, 'the whole picture', lambda fit: (fit['width'], fit['height']) == LAYOUT.picture)
        expect_tap(phone, 'result')

    def installable():
        errors = phone.cdp('Page.getInstallabilityErrors', {})['installabilityErrors']
        if errors:
            raise AssertionError('not installable: %r' % errors)

    def offline():
        wait_for('the service worker to control the page',
                 lambda: driver.execute_script('return !!navigator.serviceWorker.controller'), 20)
        server.stop()
        try:
            driver.refresh()
            phone.wait_started()
            phone.wait_frames(10)
            if count_colour(phone.picture('offline-title'), title_box(), TITLE_COLOUR) < 300:
                raise AssertionError('no title without the network')
        finally:
            server.start()

    def new_build():
        old = driver.execute_script('return document.querySelector(\'meta[name="kelmo-build"]\').content')
        new = 'feedfacefeedface'
        for name in ('index.html', 'sw.js'):
            path = os.path.join(serve, name)
            with open(path) as f:
                text = f.read()
            with open(path, 'w') as f:
                f.write(text.replace(old, new))
        with open(os.path.join(serve, 'kelmo.js'), 'a') as f:
            f.write('\nwindow.kelmoTestBuild = "%s";\n' % new)
        driver.refresh()
        phone.wait_started()
        got = driver.execute_script('''return [document.querySelector('meta[name="kelmo-build"]').content,
            window.kelmoTestBuild || '',
            performance.getEntriesByType('resource').map(function (e) { return e.name; })
                .filter(function (n) { return /(kelmo|touch|page)\\.[a-z]+\\?/.test(n); })]''')
        stale = [n for n in got[2] if not n.endswith('?b=' + new)]
        if got[0] != new or got[1] != new or len(got[2]) < 6 or stale:
            raise AssertionError('one reload gave page %s, kelmo.js %r, files %r' % (got[0], got[1], got[2]))

    results.run('landscape: the controls show, inside the viewport and off the picture; 85 % of the height; the line '
                'says to tap Turn', layout)
    results.run('landscape: a tap on Turn starts the game; the line names the controls', turn_starts)
    results.run('landscape: while a block falls, only the play area, filling the height', play_area_fills_height)
    results.run('landscape: one finger holds Left, a second taps Turn: the block moves and turns', hold_and_tap)
    results.run('landscape: a swipe, a pinch and a double tap leave the page where it is', no_page_movement)
    results.run('landscape: Down held tops out, the view widens to the label, the banner and the prompt; then Turn '
                'shows the result, whole, with its score; the line says what each waits for', top_out_and_result)
    results.run('the page is installable (no installability errors)', installable)
    results.run('with the server gone, a reload starts the game from the service worker', offline)
    results.run('a new build is taken whole after one reload', new_build)


def portrait(driver, url, shots, results):
    phone = Phone(driver, PORTRAIT, shots)
    phone.load(url + '?renderer=software')

    def layout():
        check_layout(phone, 'portrait-title', 0.90)
        expect_tap(phone, 'title')

    def safe_areas():
        insets = {'top': 47, 'bottom': 34, 'left': 12, 'right': 12}
        try:
            phone.cdp('Emulation.setSafeAreaInsetsOverride', {'insets': insets})
        except Exception as error:  # an older Chromium
            print('figure: this Chromium has no CDP safe-area override (%s); not checked' % str(error).splitlines()[0])
            return
        try:
            time.sleep(0.3)
            for label in CONTROLS + ['view']:
                box, _ = phone.rect(label)
                if (box[0] < insets['left'] or box[1] < insets['top'] or box[2] > PORTRAIT[0] - insets['right']
                        or box[3] > PORTRAIT[1] - insets['bottom']):
                    raise AssertionError('%s reaches into the safe-area insets: %r' % (label, box))
            phone.save_page('portrait-safe-areas')
        finally:
            phone.cdp('Emulation.setSafeAreaInsetsOverride', {'insets': {}})

    def picture_tap():
        driver.execute_script('''window.kelmoMouse = 0;
            ['mousedown', 'mouseup', 'click'].forEach(function (t) {
                document.getElementById('canvas').addEventListener(t, function () { ++kelmoMouse; });
            });''')
        phone.down(0, 'canvas')
        phone.wait_frames(3)
        phone.up(0)
        phone.wait_frames(20)
        mouse = driver.execute_script('return kelmoMouse')
        title = count_colour(phone.picture(), title_box(), TITLE_COLOUR)
        if mouse or title < 300:
            raise AssertionError('a tap on the picture gave %d mouse events; title text %d pixels' % (mouse, title))

    def key_hides_controls():
        phone.tap('Turn')
        wait_for('the field frame', lambda: frame_shown(phone.picture()), 5)
        phone.wait_frames(20)
        before = block(phone.picture())
        ActionChains(driver, duration=0).key_down(Keys.ARROW_LEFT).key_up(Keys.ARROW_LEFT).perform()
        phone.wait_frames(3)
        after = block(phone.picture())
        if phone.rect('Left')[1]:
            raise AssertionError('the controls still show after a key press')
        if not before or min(c for c, _ in after) != min(c for c, _ in before) - 1:
            raise AssertionError('the key did not move the block: %s -> %s' % (sorted(before), sorted(after)))
        phone.save_page('portrait-keyboard')
        phone.down(0, (PORTRAIT[0] / 2, PORTRAIT[1] - 20))
        phone.up(0)
        wait_for('the controls after a touch', lambda: phone.rect('Left')[1], 5)

    def play_area_half_the_width():
        r, frame = play_view(phone, 'portrait-play')
        if frame[2] - frame[0] < 0.5 * PORTRAIT[0] * phone.ratio():
            raise AssertionError('the well\'s frame spans %d of %d screen px' % (frame[2] - frame[0], PORTRAIT[0] * phone.ratio()))

    def cancel_releases():
        phone.wait_frames(5)
        phone.down(0, 'Left')
        phone.wait_frames(3)
        phone.touch('touchCancel', [])
        phone.fingers.clear()
        phone.wait_frames(2)
        before = block(phone.picture())
        phone.wait_frames(40)
        after = block(phone.picture())
        held = driver.execute_script('return document.querySelectorAll(".key.down").length')
        if held or min(c for c, _ in after) != min(c for c, _ in before):
            raise AssertionError('Left still held after touchcancel: %d pressed, %s -> %s'
                                 % (held, sorted(before), sorted(after)))

    def top_out():
        hold_down_to_game_over(phone)
        game_over_view(phone, 'portrait-game-over')
        expect_tap(phone, 'game over')
        phone.tap('Turn')
        shown(phone, 'the whole picture on the result', lambda fit: (fit['width'], fit['height']) == LAYOUT.picture)
        expect_tap(phone, 'result')
        phone.save_page('portrait-result')

    def quit_held():
        phone.tap('Quit')
        phone.wait_frames(30)
        if 'ended' in driver.execute_script('return document.getElementById("message").textContent'):
            raise AssertionError('a short touch on Quit ended the game')
        phone.down(0, 'Quit')
        time.sleep(1.5)
        phone.up(0)
        wait_for('the ended message', lambda: 'ended' in driver.execute_script(
            'return document.getElementById("message").textContent'), 5)
        again = driver.execute_script('var b = document.querySelector("#message a").getBoundingClientRect(); return [b.width, b.height]')
        if again[0] < 48 or again[1] < 48:
            raise AssertionError('Play again is too small for a finger: %r' % again)
        phone.save_page('portrait-ended')

    results.run('portrait: the controls show, inside the viewport and off the picture; 90 % of the width; the line, '
                'just under the picture, says to tap Turn', layout)
    results.run('portrait: the controls and the picture stay inside the safe-area insets', safe_areas)
    results.run('portrait: a tap on the picture is no mouse click and no key', picture_tap)
    results.run('portrait: a key press hides the controls and reaches the game; a touch shows them', key_hides_controls)
    results.run('portrait: while a block falls, only the play area; the well\'s frame half the screen\'s width or more',
                play_area_half_the_width)
    results.run('portrait: touchcancel releases a held control', cancel_releases)
    results.run('portrait: Down held tops out, the view widens to the label, the banner and the prompt; the result '
                'shows the whole picture; the line says what each waits for', top_out)
    results.run('portrait: Quit, held (a short touch does not), ends the game', quit_held)


def framed(driver, port, serve, shots, results):
    def test():
        phone = Phone(driver, PORTRAIT, shots)
        with open(os.path.join(serve, 'frame.html'), 'w') as f:
            f.write('<!doctype html><title>A game host</title><style>body{margin:0}iframe{border:0;'
                    'width:100vw;height:100vh;display:block}</style>'
                    '<iframe src="http://127.0.0.1:%d/index.html?renderer=software"></iframe>' % port)
        driver.get('http://localhost:%d/frame.html' % port)
        driver.switch_to.frame(0)
        try:
            phone.wait_started()
            phone.tap('Fullscreen')  # refused in a frame that is not allowed it
            phone.tap('Turn')
            wait_for('the field frame in the frame', lambda: frame_shown(phone.picture('framed')), 5)
            phone.wait_frames(10)
        finally:
            driver.switch_to.default_content()
    results.run('in a cross-origin iframe the game starts and plays', test)


def main():
    site, shots = sys.argv[1], sys.argv[2]
    LAYOUT.load(sys.argv[3])
    serve = os.path.join(shots, 'serve')
    shutil.rmtree(serve, ignore_errors=True)
    shutil.copytree(site, serve)
    server = Server(serve)
    url = 'http://127.0.0.1:%d/' % server.port
    results = Results()
    for session in ('portrait', 'landscape'):
        driver, profile = web_test.start_browser()
        try:
            if session == 'landscape':
                landscape(driver, url, server, serve, shots, results)
            else:
                portrait(driver, url, shots, results)
                framed(driver, server.port, serve, shots, results)
            web_test.no_csp_violations(driver, results)
        except Exception as error:  # a session that cannot even load fails as one test
            results.failed += 1
            print('FAILED: the %s session: %s' % (session, error), flush=True)
        finally:
            web_test.stop_browser(driver, profile)
    server.stop()
    print('%d passed, %d failed' % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
