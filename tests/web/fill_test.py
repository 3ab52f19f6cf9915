#!/usr/bin/python3
"""The picture fills its room, crisp, in each engine a player uses; a game is played there to
its result; the touch layout and the phone's view of the play area.

    fill_test.py ENGINE URL RESULTS_DIR LAYOUT [REPLAY_LINK]

ENGINE is chromium, firefox or webkit (engines.py); URL the served test folder
(tools/web/test.sh makes it: engines.html is the page with tests/web/hooks/csp.js, which
keeps what the browser reports against the page's policy). The page runs SDL's software
renderer (?renderer=software), so the test can read the canvas's backing store: the
game's picture as it drew it, at the whole multiple. LAYOUT holds the line of
kelmo-replay --layout. Screenshots go to RESULTS_DIR/ENGINE-*.png. Ends with a line
'N passed, N failed'. REPLAY_LINK names a file holding the "#r=..." link of a replay the
desktop game recorded (tests/replay/desktop-game.kelr): in each engine the page plays it to
its end and says its frame count, score and hash matched (tests/web/replay_test.py tests
the page's replays in Chromium at length).

Desktop viewports of 1366 x 657 and 1920 x 969 (a laptop's and a 1080p screen's browser
window): the picture fills the room the page gives it (the stage) on its limiting side,
measured from a screenshot, and is crisp: the screenshot against a nearest-neighbour
blow-up of the picture. At an exact multiple it is that blow-up pixel for pixel. Phones in
portrait (390 x 844) and landscape (844 x 390) at one screen pixel a CSS pixel, the touch
controls shown by touches the page's own script makes (the engines other than Chromium
emulate no touch; tests/web/touch_test.py does the same in Chromium with real touches on a
3x phone).
"""
import base64
import io
import os
import sys
import time

from PIL import Image, ImageChops

import engines
from layout import LAYOUT
from web_test import FRAME, RESULT, WHITE, Results, count_colour, game_over_label_box, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
BANNER = Image.open(os.path.join(REPO, 'Bitmap', 'gameover.png')).convert('RGB')
DESKTOPS = [(1366, 657), (1920, 969)]
PORTRAIT = (390, 844)
LANDSCAPE = (844, 390)
CONTROLS = ['Left', 'Right', 'Down', 'Turn', 'Turn back', 'Quit', 'Fullscreen']
# The picture's share of its room on the limiting side.
FILL = 0.97
# Crispness: the screenshot's gradient energy against that of a nearest-neighbour blow-up of
# the picture to the same size. Sharp pixels brought down smoothly keep most of it (an edge
# blurs over one screen pixel at most); a plain linear blow-up keeps far less. Between whole
# multiples, all of it means the browser scaled with nearest neighbour: game pixels of
# uneven widths.
CRISP = 0.5
# How far above a linear blow-up of the same picture the screenshot must score: how much a
# linear blow-up keeps depends on what the picture shows (the result's large digits keep
# more), so the linear one is a yardstick beside the screenshot, not a fixed bar below CRISP.
LINEAR_MARGIN = 0.15
UNEVEN = 0.95
LOAD_TIMEOUT = 60
GAME_OVER_TIMEOUT = 180

RECTS = '''
    function box(e) { var b = e.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; }
    return { stage: box(document.getElementById('stage')), view: box(document.getElementById('view')),
             inner: [innerWidth, innerHeight], fit: KelmoFit.state(), backing: document.getElementById('canvas').width,
             touch: document.documentElement.classList.contains('touch'),
             controls: Array.prototype.map.call(arguments[0], function (label) {
                 var e = document.querySelector('[aria-label="' + label + '"]'), s = getComputedStyle(e);
                 return box(e).concat([s.display !== 'none' && s.visibility !== 'hidden']);
             }) };'''

# The canvas's backing store at the picture's own size (one pixel of each whole-multiple
# block): what the game drew.
PICTURE = '''
    var c = document.getElementById('canvas'), o = document.createElement('canvas');
    o.width = Module._kelmo_picture_width(); o.height = Module._kelmo_picture_height();
    var x = o.getContext('2d'); x.imageSmoothingEnabled = false; x.drawImage(c, 0, 0, o.width, o.height);
    return o.toDataURL('image/png');'''

# A touch made by the page's script, as touch.js sees a finger: a pointer event of type
# touch at the middle of a control (by its accessible name) or of the stage.
TOUCH = '''
    var e = arguments[0] === 'stage' ? document.getElementById('stage')
                                     : document.querySelector('[aria-label="' + arguments[0] + '"]');
    var b = e.getBoundingClientRect(), x = b.left + b.width / 2, y = b.top + b.height / 2;
    document.elementFromPoint(x, y).dispatchEvent(new PointerEvent(arguments[1], {
        pointerId: 21, pointerType: 'touch', isPrimary: true, bubbles: true, cancelable: true,
        clientX: x, clientY: y, button: 0, buttons: arguments[1] === 'pointerdown' ? 1 : 0 }));'''


class Page:
    def __init__(self, engine, url, shots):
        self.engine = engine
        self.shots = shots
        self.violations = []
        self.url = url

    def load(self, query='?renderer=software'):
        self.leave()
        self.engine.get(self.url + 'engines.html' + query)
        wait_for('the first game frame', lambda: self.engine.js(
            'return !!(window.Module && Module.calledRun && Module._kelmo_frames() > 0)'), LOAD_TIMEOUT)

    def leave(self):
        """Keeps what the page being left reported against its policy."""
        try:
            self.violations += self.engine.js('return window.kelmoCspViolations || []') or []
        except Exception:  # no page yet
            pass

    def frames(self):
        return self.engine.js('return Module._kelmo_frames()')

    def wait_frames(self, count):
        start = self.frames()
        wait_for('%d game frames' % count, lambda: self.frames() >= start + count, 30, 0.02)

    def picture(self, name=None):
        data = self.engine.js(PICTURE)
        picture = Image.open(io.BytesIO(base64.b64decode(data.split(',', 1)[1]))).convert('RGB')
        if name:
            picture.save(os.path.join(self.shots, '%s-%s-picture.png' % (self.engine.name, name)))
        return picture

    def tap(self, key):
        self.engine.key(key, True)
        self.wait_frames(3)
        self.engine.key(key, False)
        self.wait_frames(3)

    def touch(self, label, down):
        self.engine.js(TOUCH, label, 'pointerdown' if down else 'pointerup')

    def tap_control(self, label):
        self.touch(label, True)
        self.wait_frames(3)
        self.touch(label, False)
        self.wait_frames(3)

    def rects(self):
        return self.engine.js(RECTS, CONTROLS)

    def settled(self):
        """The page's rectangles once the backing store is the multiple the page asked for
        and the game has drawn into it."""
        def ready():
            r = self.rects()
            return r if r['fit'] and r['backing'] == r['fit']['multiple'] * LAYOUT.picture[0] else None
        self.wait_frames(2)
        wait_for('the backing store at the multiple asked for', ready, 10)
        self.wait_frames(2)
        return ready()

    def screenshot(self, name):
        shot = self.engine.screenshot()
        shot.save(os.path.join(self.shots, '%s-%s.png' % (self.engine.name, name)))
        return shot


def energy(image):
    """The sum of the squared differences between neighbouring pixels' grey levels."""
    grey = image.convert('L')
    total = 0
    for dx, dy in ((1, 0), (0, 1)):
        moved = ImageChops.offset(grey, dx, dy)
        diff = ImageChops.difference(grey, moved).crop((dx, dy, grey.size[0], grey.size[1]))
        total += sum(count * level * level for level, count in enumerate(diff.histogram()))
    return total


def close(a, b, tolerance=40):
    """The share of pixels of two images of one size within tolerance of each other."""
    diff = ImageChops.difference(a, b).convert('L')
    histogram = diff.histogram()
    return sum(histogram[:tolerance + 1]) / (a.size[0] * a.size[1])


def whole_pixels(box):
    return tuple(int(round(v)) for v in box)


def check_fill(page, name, picture=None):
    """The picture fills its room on the limiting side and the screenshot shows it, crisp.
    Returns the figures."""
    r = page.settled()
    picture = picture or page.picture(name)
    shot = page.screenshot(name)
    stage, view = r['stage'], r['view']
    shares = ((view[2] - view[0]) / (stage[2] - stage[0]), (view[3] - view[1]) / (stage[3] - stage[1]))
    box = whole_pixels(view)
    seen = shot.crop(box)
    sharp = picture.resize(seen.size, Image.NEAREST)
    smooth = picture.resize(seen.size, Image.BILINEAR)
    same = close(seen, sharp)
    crisp = energy(seen) / max(1, energy(sharp))
    linear = energy(smooth) / max(1, energy(sharp))
    print('figure: %s %s: picture %d x %d in a %d x %d room (%.1f %% of the limiting side), %.3fx, backing store %dx; '
          'crispness %.2f (a linear blow-up %.2f); %.0f %% of pixels as the nearest-neighbour blow-up'
          % (page.engine.name, name, box[2] - box[0], box[3] - box[1], stage[2] - stage[0], stage[3] - stage[1],
             100 * max(shares), r['fit']['scale'], r['fit']['multiple'], crisp, linear, 100 * same), flush=True)
    if max(shares) < FILL:
        raise AssertionError('the picture takes %.1f %% of its room on the limiting side' % (100 * max(shares)))
    if same < 0.8:
        raise AssertionError('the screenshot does not show the picture where the canvas is (%.0f %% alike)' % (100 * same))
    if crisp < CRISP or crisp - linear < LINEAR_MARGIN:
        raise AssertionError('crispness %.2f (needs %.2f, and %.2f above a linear blow-up, which gives %.2f)'
                             % (crisp, CRISP, LINEAR_MARGIN, linear))
    if r['fit']['scale'] != int(r['fit']['scale']) and crisp >= UNEVEN:
        raise AssertionError('crispness %.2f at %.3fx: the browser scaled the picture with nearest neighbour, '
                             'game pixels of uneven widths' % (crisp, r['fit']['scale']))
    return r


def desktop(page, results):
    engine = page.engine
    engine.viewport(*DESKTOPS[0])
    page.load()
    state = {}

    def title():
        check_fill(page, 'title-%dx%d' % DESKTOPS[0])
        state['title'] = page.picture()

    def game():
        page.tap('z')
        wait_for('the field frame', lambda: frame_drawn(page.picture()), 10)
        engine.key('ArrowDown', True)
        try:
            wait_for('game over', lambda: count_colour(page.picture(), game_over_label_box(), WHITE) > 50,
                     GAME_OVER_TIMEOUT, 0.5)
        finally:
            engine.key('ArrowDown', False)
        page.wait_frames(3)
        page.picture('game-over')
        page.tap('z')
        state['result'] = wait_for('the result screen', lambda: (lambda p: p if result_shown(p) else None)(page.picture()), 10)

    def filled(size):
        def test():
            if 'result' not in state:
                raise AssertionError('no result screen to measure')
            engine.viewport(*size)
            check_fill(page, 'result-%dx%d' % size)
        return test

    def exact():
        # A room of exactly twice the picture's height, wider than twice its width.
        r = page.rects()
        extra = r['inner'][1] - (r['stage'][3] - r['stage'][1])
        engine.viewport(2 * LAYOUT.picture[0] + 120, 2 * LAYOUT.picture[1] + int(round(extra)))
        r = page.settled()
        if r['fit']['scale'] != 2:
            raise AssertionError('the page chose %rx in a room of exactly 2x' % r['fit']['scale'])
        picture = page.picture()
        seen = page.screenshot('exact-2x').crop(whole_pixels(r['view']))
        want = picture.resize((2 * LAYOUT.picture[0], 2 * LAYOUT.picture[1]), Image.NEAREST)
        if seen.size != want.size:
            raise AssertionError('the picture shows at %r, not %r' % (seen.size, want.size))
        differ = sum(1 for a, b in zip(seen.getdata(), want.getdata()) if a != b)
        print('figure: %s exact 2x: %d pixels differ from the nearest-neighbour blow-up' % (engine.name, differ))
        if differ:
            raise AssertionError('%d pixels differ from the sharp 2x picture' % differ)

    results.run('%s %d x %d: the title fills the room, crisp' % ((engine.name,) + DESKTOPS[0]), title)
    results.run('%s: a game played by keys to game over and its result' % engine.name, game)
    for size in DESKTOPS:
        results.run('%s %d x %d: the result screen fills the room, crisp' % ((engine.name,) + size), filled(size))
    results.run('%s: a room of exactly 2x shows the picture pixel for pixel in 2 x 2 blocks' % engine.name, exact)
    return state.get('title')


def frame_drawn(picture):
    x, y = LAYOUT.field_frame[:2]
    wall = picture.crop((x, y, x + LAYOUT.cell, y + LAYOUT.field_frame[3]))
    return close(wall, FRAME.crop((0, 0, LAYOUT.cell, LAYOUT.field_frame[3])), 8) > 0.98


def result_shown(picture):
    return close(picture.crop((0, 0, LAYOUT.picture[0], LAYOUT.picture[1] // 2)),
                 RESULT.crop((0, 0, LAYOUT.picture[0], LAYOUT.picture[1] // 2)), 8) > 0.95


def to_screen(r, box):
    """A box of the picture (x0, y0, x1, y1) where the page shows it, in CSS px."""
    fit, view = r['fit'], r['view']
    s = (view[2] - view[0]) / fit['width']
    return (view[0] + (box[0] - fit['x']) * s, view[1] + (box[1] - fit['y']) * s,
            view[0] + (box[2] - fit['x']) * s, view[1] + (box[3] - fit['y']) * s)


def frame_on_screen(shot, r, scale=1):
    """The well's frame as a screenshot shows it: how far its pixels reach across the middle
    of its rows and down its left wall, searched around where the page should show it, on
    the black around it. scale: screen pixels a CSS px. Returns (left, top, right, bottom) in
    screen pixels."""
    x, y, w, h = LAYOUT.field_frame
    where = [v * scale for v in to_screen(r, (x, y, x + w, y + h))]
    margin = (where[2] - where[0]) * 0.1

    def drawn(p):
        return sum(p) > 45

    def reach(points):
        found = [i for i, p in points if drawn(shot.getpixel(p))]
        if not found:
            raise AssertionError('no frame in the screenshot around %r' % (where,))
        return found[0], found[-1] + 1

    def span(a, b, limit):
        return range(max(0, int(a - margin)), min(limit, int(b + margin)))

    middle = int((where[1] + where[3]) / 2)
    left, right = reach([(px, (px, middle)) for px in span(where[0], where[2], shot.size[0])])
    wall = left + max(1, int(LAYOUT.cell * (where[2] - where[0]) / w / 2))
    top, bottom = reach([(py, (wall, py)) for py in span(where[1], where[3], shot.size[1])])
    return left, top, right, bottom


def boxes_in_view(r, shot, picture, boxes, scale=1):
    """Each named box of the picture lies in the part shown and in the viewport, and the
    screenshot shows it there as the picture has it. scale: screen pixels a CSS px."""
    fit = r['fit']
    for name, box in boxes:
        if box[0] < fit['x'] or box[1] < fit['y'] or box[2] > fit['x'] + fit['width'] or box[3] > fit['y'] + fit['height']:
            raise AssertionError('%s %r lies outside the part shown %r' % (name, box, fit))
        where = whole_pixels([v * scale for v in to_screen(r, box)])
        if where[0] < 0 or where[1] < 0 or where[2] > r['inner'][0] * scale or where[3] > r['inner'][1] * scale:
            raise AssertionError('%s lies outside the viewport at %r' % (name, where))
        seen = shot.crop(where)
        want = picture.crop(box).resize(seen.size, Image.NEAREST)
        alike = close(seen, want)
        if alike < 0.8:
            raise AssertionError('%s is not shown where the page puts it (%.0f %% alike)' % (name, 100 * alike))


def controls_clear(r, size):
    view = r['view']
    for label, box in zip(CONTROLS, r['controls']):
        if not box[4]:
            raise AssertionError('%s is not shown' % label)
        if box[0] < 0 or box[1] < 0 or box[2] > size[0] or box[3] > size[1]:
            raise AssertionError('%s lies outside the viewport: %r' % (label, box))
        if box[0] < view[2] and view[0] < box[2] and box[1] < view[3] and view[1] < box[3]:
            raise AssertionError('%s lies on the picture: %r over %r' % (label, box, view))


def phone(page, size, results, top_out):
    engine = page.engine
    shape = 'portrait' if size[0] < size[1] else 'landscape'
    engine.viewport(*size)
    page.load()
    state = {}

    def title():
        page.touch('stage', True)
        page.touch('stage', False)
        r = wait_for('the touch controls', lambda: (lambda r: r if r['touch'] else None)(page.rects()), 5)
        r = page.settled()
        if (r['fit']['x'], r['fit']['y'], r['fit']['width'], r['fit']['height']) != (0, 0) + LAYOUT.picture:
            raise AssertionError('the title shows %r, not the whole picture' % r['fit'])
        controls_clear(r, size)
        page.screenshot('%s-title' % shape)

    def play():
        page.tap_control('Turn')
        wait_for('the field frame', lambda: frame_drawn(page.picture()), 10)
        r = wait_for('the play area in view', lambda: (lambda r: r if r['fit']['width'] < LAYOUT.picture[0] else None)(
            page.settled()), 5)
        picture = page.picture()
        shot = page.screenshot('%s-play' % shape)
        play_area = LAYOUT.play_area
        if (r['fit']['x'], r['fit']['y'], r['fit']['width'], r['fit']['height']) != play_area:
            raise AssertionError('while a block falls the page shows %r, not the play area %r' % (r['fit'], play_area))
        controls_clear(r, size)
        boxes_in_view(r, shot, picture, [('the well\'s frame', box_of(LAYOUT.field_frame)),
                                         ('the score', LAYOUT.text_box(LAYOUT.score, 12))])
        frame = frame_on_screen(shot, r)
        stage = r['stage']
        view = r['view']
        print('figure: %s %s play: the play area %.0f x %.0f CSS px (%.0f %% of the room\'s height); the well\'s frame '
              '%d x %d px on the screenshot, %.0f %% of the screen\'s width'
              % (engine.name, shape, view[2] - view[0], view[3] - view[1], 100 * (view[3] - view[1]) / (stage[3] - stage[1]),
                 frame[2] - frame[0], frame[3] - frame[1], 100 * (frame[2] - frame[0]) / size[0]), flush=True)
        if shape == 'portrait' and frame[2] - frame[0] < 0.5 * size[0]:
            raise AssertionError('the well\'s frame spans %d of %d px' % (frame[2] - frame[0], size[0]))
        if shape == 'landscape' and (view[3] - view[1]) < FILL * (stage[3] - stage[1]):
            raise AssertionError('the play area takes %.0f of %.0f px of height' % (view[3] - view[1], stage[3] - stage[1]))
        state['playing'] = True

    def game_over():
        if 'playing' not in state:
            raise AssertionError('no game under way')
        page.touch('Down', True)
        try:
            wait_for('game over', lambda: count_colour(page.picture(), game_over_label_box(), WHITE) > 50,
                     GAME_OVER_TIMEOUT, 0.5)
        finally:
            page.touch('Down', False)
        page.wait_frames(3)
        r = wait_for('the view widened', lambda: (lambda r: r if r['fit']['width'] > LAYOUT.play_area[2] else None)(
            page.settled()), 5)
        picture = page.picture('%s-game-over' % shape)
        shot = page.screenshot('%s-game-over' % shape)
        boxes_in_view(r, shot, picture, game_over_boxes())
        controls_clear(r, size)
        page.tap_control('Turn')
        wait_for('the result screen', lambda: result_shown(page.picture()), 10)
        r = page.settled()
        if (r['fit']['width'], r['fit']['height']) != LAYOUT.picture:
            raise AssertionError('the result shows %r, not the whole picture' % r['fit'])
        page.screenshot('%s-result' % shape)

    results.run('%s %s, touch controls on: the title shows the whole picture, the controls off it' % (engine.name, shape),
                title)
    results.run('%s %s: while a block falls, only the play area, as large as the room allows' % (engine.name, shape), play)
    if top_out:
        results.run('%s %s: at game over the view widens to "GameOver!!", the banner and the prompt; the result shows '
                    'the whole picture' % (engine.name, shape), game_over)


def game_over_boxes():
    """What must be in view once the game is over: the label at the left edge, the banner
    and the prompt under it."""
    banner = LAYOUT.game_over_image + (LAYOUT.game_over_image[0] + BANNER.size[0], LAYOUT.game_over_image[1] + BANNER.size[1])
    return [('"GameOver!!"', game_over_label_box()), ('the banner', banner),
            ('the prompt', LAYOUT.text_box(LAYOUT.game_over_prompt, len('Push Z Key TO RESULT')))]


def box_of(rect):
    return rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]


def default_renderer(page, title, results):
    # The page takes SDL's software renderer by itself where WebGL is a software fallback, as
    # on this machine without a GPU: ?renderer=opengl keeps WebGL covered wherever the
    # browser offers it.
    def test():
        page.engine.viewport(*DESKTOPS[0])
        page.load('')
        page.wait_frames(30)
        chosen = page.engine.js('return Module.kelmoRenderer')
        print('figure: %s: the page chooses %s' % (page.engine.name, chosen))
        page.load('?renderer=opengl')
        page.wait_frames(30)
        webgl = page.engine.js('return document.getElementById("canvas").getContext("2d") === null')
        print('figure: %s draws with %s when asked for WebGL' % (page.engine.name, 'WebGL' if webgl else 'the software renderer'))
        if title:
            # The title is the same picture whichever renderer draws it.
            check_fill(page, 'title-default-renderer-%dx%d' % DESKTOPS[0], title)
    results.run('%s: the game runs with the renderer the browser offers (?renderer=opengl), and its title fills the room, crisp'
                % page.engine.name, test)


def replay_link(page, path, results):
    with open(path) as f:
        link = f.read().strip()

    def test():
        page.engine.viewport(*DESKTOPS[0])
        # Another query than the page before: an address that differs only after # would
        # not load the page again.
        page.load('?renderer=software&watch' + link)
        for _ in range(3):  # to 8x: every frame run, the last of each eight drawn
            page.tap('=')
        line = wait_for('the replay\'s end line', lambda: page.engine.js(
            'var t = document.getElementById("replay-text").textContent; return /played to its end/i.test(t) ? t : ""'),
            60, 0.2)
        print('figure: %s: %s' % (page.engine.name, line), flush=True)
        if 'frames, score and hash match the file (frames 908, score 200)' not in line:
            raise AssertionError('the replay ended with %r' % line)
    results.run('%s: a replay the desktop game recorded plays from its #r= link to its end, and the page says frames, '
                'score and hash matched' % page.engine.name, test)


def csp(page, results):
    def test():
        page.leave()
        if page.violations:
            raise AssertionError('%d reports: %s' % (len(page.violations), ' | '.join(page.violations[:5])))
    results.run('%s: the page and the game keep to the Content-Security-Policy' % page.engine.name, test)


def main():
    name, url, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    LAYOUT.load(sys.argv[4])
    os.makedirs(shots, exist_ok=True)
    results = Results()
    started = time.monotonic()
    engine = engines.start(name)
    try:
        page = Page(engine, url, shots)
        title = desktop(page, results)
        phone(page, PORTRAIT, results, top_out=True)
        phone(page, LANDSCAPE, results, top_out=False)
        default_renderer(page, title, results)
        if len(sys.argv) > 5:
            replay_link(page, sys.argv[5], results)
        csp(page, results)
    finally:
        engine.quit()
    print('figure: %s: %.0f s' % (name, time.monotonic() - started))
    print('%d passed, %d failed' % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
