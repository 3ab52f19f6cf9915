#!/usr/bin/python3
"""The page's replays in headless Chromium: every game kept in the browser, watched, shared,
downloaded and deleted; replays from links and files; bad links refused with the codec's
one line.

    replay_test.py URL RESULTS_DIR LAYOUT KELMO_REPLAY FIXTURE

URL is the served test folder (tools/web/test.sh makes it: the site, engines.html with the
policy's reports kept, no-idb.html where IndexedDB is refused). KELMO_REPLAY is the web
build's kelmo-replay.js, run by node: it makes the fixture's link, says what the codec says
of a bad link, and verifies the replay the page downloads. FIXTURE is a replay the desktop
game recorded on Linux x86-64 (tests/replay/desktop-game.kelr), whose link must play to the
end in the page with its frame count, score and hash. The pages run SDL's software renderer
(?renderer=software), so the test reads the game's picture from the canvas. Pictures and
downloads go to RESULTS_DIR. Ends with a line 'N passed, N failed'. Each part's time is
printed, never asserted.
"""
import base64
import io
import os
import re
import struct
import subprocess
import sys
import time
import zlib

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import web_test
from layout import LAYOUT
from touch_test import Phone
from web_test import TITLE_COLOUR, Results, count_colour, title_box, wait_for

LOAD_TIMEOUT = 60
# The fixture's header (tests/traces/README.md).
FIXTURE_FRAMES, FIXTURE_SCORE, FIXTURE_HASH = 908, 200, 'dab0c69383ea5533'
WATCH_CONTROLS = ['Slower', 'Pause', 'Faster', 'Back to the start', 'One frame', 'To the result', 'Quit']
GAME_CONTROLS = ['Left', 'Right', 'Down', 'Turn', 'Turn back']
REFUSED = 'This replay cannot be played: '

# What the page and the kit say, read at once.
STATE = '''
    var line = document.getElementById('replay-line');
    return { title: document.title, line: line.hidden ? '' : document.getElementById('replay-text').textContent,
             kind: line.className, frame: Module._kelmo_watch_frame(), frames: Module._kelmo_frames(),
             watching: document.documentElement.classList.contains('watching'),
             message: document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
             toggle: document.getElementById('games-toggle').textContent,
             listOpen: !document.getElementById('games').hidden,
             games: Array.prototype.map.call(document.querySelectorAll('#games-list li'), function (li) {
                 return li.textContent; }),
             records: KelmoReplays.records().map(function (r) {
                 return { id: r.id, name: r.name, frames: r.frames, score: r.score, hash: r.hash, size: r.bytes.length }; }),
             note: document.getElementById('games-note').textContent, keepMs: KelmoReplays.keepMs };'''


class Page:
    """The page in the one Chromium of the test: its profile, and so its IndexedDB, lasts
    for the whole test."""

    def __init__(self, driver, url, shots):
        self.driver = driver
        self.url = url
        self.shots = shots

    def js(self, body, *args):
        return self.driver.execute_script(body, *args)

    def load(self, page='index.html', query='?renderer=software', fragment=''):
        # A page left first: an address that differs from the last only after # would
        # not load the page again.
        self.driver.get('about:blank')
        self.driver.get(self.url + page + query + fragment)
        wait_for('the game\'s runtime', lambda: self.js('return !!(window.Module && Module.calledRun)'), LOAD_TIMEOUT)

    def state(self):
        return self.js(STATE)

    def frames(self):
        return self.js('return Module._kelmo_frames()')

    def wait_frames(self, count):
        start = self.frames()
        wait_for('%d passes' % count, lambda: self.frames() >= start + count, 30, 0.01)

    @property
    def canvas(self):
        return self.driver.find_element('id', 'canvas')

    def keys(self, *keys, hold=3):
        """Keys held for `hold` passes, on the canvas, which has the keyboard. (Given an
        element, Selenium would click it first: once the run has ended, the click would
        land on what the page shows in its place.)"""
        if self.js('return document.activeElement.id') != 'canvas':
            raise AssertionError('the canvas does not have the keyboard')
        chain = ActionChains(self.driver, duration=0)
        for key in keys:
            chain.key_down(key)
        chain.perform()
        self.wait_frames(hold)
        chain = ActionChains(self.driver, duration=0)
        for key in reversed(keys):
            chain.key_up(key)
        chain.perform()
        self.wait_frames(2)

    def tap(self, key):
        """Pressed and let go between two passes: the kit latches it (Esc ends the run)."""
        ActionChains(self.driver, duration=0).key_down(key).key_up(key).perform()

    def picture(self, name=None):
        data = self.js(web_test.PICTURE)
        picture = Image.open(io.BytesIO(base64.b64decode(data.split(',', 1)[1]))).convert('RGB')
        if name:
            picture.save(os.path.join(self.shots, name + '.png'))
        return picture

    def freeze(self):
        """Takes the keyboard from the game: it stands still on the frame it drew last."""
        self.js('document.getElementById("canvas").blur()')
        time.sleep(0.2)
        frames = self.frames()
        time.sleep(0.3)
        if self.frames() != frames:
            raise AssertionError('the game ran on without the keyboard')
        return frames

    def unfreeze(self):
        ActionChains(self.driver, duration=0).click(self.canvas).perform()
        self.wait_frames(2)

    def click(self, selector):
        self.driver.find_element('css selector', selector).click()

    def game_button(self, action, index=0):
        buttons = self.driver.find_elements('css selector', '#games-list button[data-action="%s"]' % action)
        if len(buttons) <= index:
            raise AssertionError('the list has no %s button #%d' % (action, index + 1))
        return buttons[index]

    def open_list(self):
        if not self.state()['listOpen']:
            self.click('#games-toggle')
        wait_for('the list open', lambda: self.state()['listOpen'], 5)

    def ended_line(self, timeout=60):
        return wait_for('the replay\'s end line', lambda: (lambda s: s if 'played to its end' in s['line'].lower() else None)(
            self.state()), timeout, 0.1)


def node_replay(tool, *args):
    """kelmo-replay.js under node: (exit code, stdout, stderr)."""
    run = subprocess.run(['node', tool] + list(args), capture_output=True, text=True, timeout=120)
    return run.returncode, run.stdout, run.stderr


def codec_line(tool, link):
    """What the codec says of a bad link, as kelmo-replay --verify prints it."""
    code, _, err = node_replay(tool, '--verify', link)
    if code != 2 or not err.startswith('kelmo-replay: '):
        raise AssertionError('kelmo-replay took the bad link (exit %d): %s' % (code, err))
    return err.strip()[len('kelmo-replay: '):]


def with_crc(data):
    return data[:-4] + struct.pack('<I', zlib.crc32(data[:-4]) & 0xFFFFFFFF)


def link_of(data):
    return '#r=' + base64.urlsafe_b64encode(data).decode().rstrip('=')


def timed(results, name, test):
    started = time.monotonic()
    results.run(name, test)
    print('figure: %.1f s: %s' % (time.monotonic() - started, name), flush=True)


def round_trip(page, tool, results):
    """A game played by keys and ended with Esc, kept, listed, watched frame for frame,
    downloaded and verified, shared, reloaded, deleted."""
    state = {}

    def play_and_keep():
        page.load()
        s = page.state()
        if s['records'] or 'No games kept yet' not in s['note']:
            raise AssertionError('a fresh browser lists %r (%r)' % (s['records'], s['note']))
        page.keys('z', hold=2)
        wait_for('the game', lambda: count_colour(page.picture(), title_box(), TITLE_COLOUR) < 300, 5)
        moves = [Keys.ARROW_LEFT, 'z', Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, 'x']
        pictures = {}
        for key in moves:
            page.keys(key)
        page.keys(Keys.ARROW_DOWN, hold=40)
        frame = page.freeze()
        pictures[frame] = page.picture('play-%d' % frame)
        page.unfreeze()
        for key in moves[::-1]:
            page.keys(key)
        page.keys(Keys.ARROW_DOWN, hold=30)
        frame = page.freeze()
        pictures[frame] = page.picture('play-%d' % frame)
        page.unfreeze()
        page.wait_frames(20)
        page.tap(Keys.ESCAPE)
        wait_for('the game ended', lambda: 'ended' in page.state()['message'], 10)
        played = page.frames()
        s = wait_for('the game in the list', lambda: (lambda s: s if s['records'] else None)(page.state()), 10)
        record = s['records'][0]
        print('figure: a game of %d frames kept in IndexedDB in %.1f ms (%d bytes)'
              % (record['frames'], s['keepMs'], record['size']))
        if len(s['records']) != 1 or record['frames'] != played:
            raise AssertionError('kept %r after a game of %d frames' % (s['records'], played))
        if not s['listOpen']:
            raise AssertionError('the list does not open when the game ends')
        want = 'score %d' % record['score']
        seconds = round(played / 60)
        length = '%d:%02d' % (seconds // 60, seconds % 60)
        if len(s['games']) != 1 or want not in s['games'][0] or length not in s['games'][0]:
            raise AssertionError('the list shows %r, not the game with %r and %r' % (s['games'], want, length))
        if not re.match(r'^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_score-%d\.kelr$' % record['score'], record['name']):
            raise AssertionError('the replay is named %r' % record['name'])
        state.update(record=record, pictures=pictures)

    def watched_frame_for_frame():
        if 'record' not in state:
            raise AssertionError('no game kept')
        page.game_button('watch').click()
        wait_for('watching', lambda: page.state()['watching'] and page.state()['frame'] > 0, 10)
        if page.js('return document.activeElement.id') != 'canvas':
            raise AssertionError('the canvas does not have the keyboard while the replay plays')
        for frame, played in sorted(state['pictures'].items()):
            page.js('Module._kelmo_watch_seek(arguments[0])', frame)
            page.wait_frames(3)
            seen = page.picture('watched-%d' % frame)
            if page.state()['frame'] != frame:
                raise AssertionError('the watcher stands at frame %d, not %d' % (page.state()['frame'], frame))
            if list(seen.getdata()) != list(played.getdata()):
                raise AssertionError('frame %d watched differs from frame %d played' % (frame, frame))
        page.keys(' ')  # the seek paused it
        record = state['record']
        s = page.ended_line(record['frames'] / 60 + 30)
        want = 'frames, score and hash match the file (frames %d, score %d)' % (record['frames'], record['score'])
        if want not in s['line'] or s['kind'] != 'good':
            raise AssertionError('the replay ended with %r' % s['line'])

    def watcher_keys():
        record = state.get('record')
        if not record:
            raise AssertionError('no game kept')

        def title(want):
            return wait_for('the title %r' % want, lambda: (lambda s: s if s['title'] == want else None)(page.state()), 5)

        page.keys(Keys.HOME)
        title('Kelmo - replay 1x')
        page.keys(' ')
        frame = title('Kelmo - replay 1x paused')['frame']
        page.keys('.', hold=1)
        if page.state()['frame'] != frame + 1:
            raise AssertionError('"." ran %d frames while paused' % (page.state()['frame'] - frame))
        page.keys('=')
        title('Kelmo - replay 2x paused')
        for _ in range(4):
            page.keys('=')
        title('Kelmo - replay 8x paused')
        for _ in range(6):
            page.keys('-')
        title('Kelmo - replay 1/4x paused')
        page.keys(' ')
        title('Kelmo - replay 1/4x')
        page.keys(Keys.END)
        s = page.ended_line(5)
        if s['frame'] != record['frames'] or 'match the file' not in s['line']:
            raise AssertionError('End came to frame %d: %r' % (s['frame'], s['line']))
        page.tap(Keys.ESCAPE)
        wait_for('the replay stopped', lambda: 'replay has stopped' in page.state()['message'], 5)
        if page.js('return getComputedStyle(document.getElementById("canvas")).visibility') != 'hidden':
            raise AssertionError('the last picture stays when the watcher quits')

    def download():
        record = state.get('record')
        if not record:
            raise AssertionError('no game kept')
        folder = os.path.join(page.shots, 'downloads')
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        page.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
        page.game_button('download').click()
        path = os.path.join(folder, record['name'])
        wait_for('the download', lambda: os.path.isfile(path) and os.path.getsize(path) == record['size'], 10)
        code, out, err = node_replay(tool, '--verify', path)
        print(out.strip())
        if code != 0 or 'frames %d, score %d, hash 0x%s' % (record['frames'], record['score'], record['hash']) not in out:
            raise AssertionError('kelmo-replay --verify of the download: exit %d: %s %s' % (code, out, err))

    def share():
        record = state.get('record')
        if not record:
            raise AssertionError('no game kept')
        origin = re.match(r'^(https?://[^/]+)', page.url).group(1)
        page.driver.execute_cdp_cmd('Browser.grantPermissions', {
            'origin': origin, 'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        page.game_button('share').click()
        s = wait_for('the copy said', lambda: (lambda s: s if 'Copied the link' in s['line'] else None)(page.state()), 5)
        link = page.driver.execute_async_script('''
            var done = arguments[arguments.length - 1];
            navigator.clipboard.readText().then(done, function (e) { done('cannot read the clipboard: ' + e); });''')
        if not link.startswith(page.url + 'index.html#r=') or str(len(link)) not in s['line']:
            raise AssertionError('the clipboard holds %r (the page said %r)' % (link[:80], s['line']))
        print('figure: a link of %d characters for %d frames' % (len(link), record['frames']))
        state['link'] = link

    def copied_link_plays():
        link = state.get('link')
        if not link:
            raise AssertionError('no link copied')
        page.driver.get(link)
        wait_for('the runtime', lambda: page.js('return !!(window.Module && Module.calledRun)'), LOAD_TIMEOUT)
        wait_for('watching', lambda: page.state()['watching'] and page.state()['frame'] > 0, 10)
        page.keys(Keys.END)
        s = page.ended_line(10)
        record = state['record']
        if 'match the file (frames %d, score %d)' % (record['frames'], record['score']) not in s['line']:
            raise AssertionError('the copied link ended with %r' % s['line'])
        if page.state()['records'] != [record]:
            raise AssertionError('watching a link kept a game: %r' % page.state()['records'])

    def delete():
        record = state.get('record')
        if not record:
            raise AssertionError('no game kept')
        page.load()
        s = wait_for('the list', lambda: (lambda s: s if s['records'] else None)(page.state()), 5)
        if [r['id'] for r in s['records']] != [record['id']]:
            raise AssertionError('after a reload the list holds %r' % s['records'])
        page.open_list()
        page.game_button('delete').click()
        wait_for('the game gone from the list', lambda: not page.state()['games'], 5)
        if page.js('return document.activeElement.id') != 'canvas':
            raise AssertionError('the list took the keyboard from the game')
        page.load()
        time.sleep(0.5)
        s = page.state()
        # (The game the page before began is kept now.)
        if record['id'] in [r['id'] for r in s['records']] or len(s['games']) != len(s['records']):
            raise AssertionError('after a reload the deleted game is back: %r' % s['records'])

    timed(results, 'a game played by keys and ended with Esc is kept and listed with its date, score and length',
          play_and_keep)
    timed(results, 'Watch plays it in the canvas: the frames played and watched are the same pictures, and the end '
          'matches the header', watched_frame_for_frame)
    timed(results, 'the watcher\'s keys: Home, Space, ".", +/- from 1/4x to 8x, End, Esc', watcher_keys)
    timed(results, 'Download gives the .kelr, and kelmo-replay --verify accepts it', download)
    timed(results, 'Share copies the link (no Web Share API here), and the page says so', share)
    timed(results, 'the copied link plays to its end, matched', copied_link_plays)
    timed(results, 'the game stays after a reload; Delete removes it from the list and from IndexedDB', delete)


def fixture_link(page, tool, fixture, results):
    def test():
        code, out, err = node_replay(tool, '--link', fixture)
        if code != 0:
            raise AssertionError('kelmo-replay --link: %s' % err)
        link = out.strip()
        page.load(fragment=link)
        wait_for('watching', lambda: page.state()['watching'] and page.state()['frame'] > 0, 10)
        # Every frame run, at 8x: the last of each eight drawn.
        for _ in range(3):
            page.keys('=')
        s = page.ended_line(60)
        want = 'frames, score and hash match the file (frames %d, score %d)' % (FIXTURE_FRAMES, FIXTURE_SCORE)
        if want not in s['line'] or s['frame'] != FIXTURE_FRAMES:
            raise AssertionError('the desktop\'s replay ended with %r at frame %d' % (s['line'], s['frame']))
        print('figure: the desktop game\'s replay (%d frames, score %d, hash 0x%s) verified in the page: %r'
              % (FIXTURE_FRAMES, FIXTURE_SCORE, FIXTURE_HASH, s['line']))
        page.picture('desktop-game-end')
    timed(results, 'a replay the desktop game recorded on Linux x86-64 plays from its #r= link to its end, and the page '
          'says frames, score and hash matched', test)


def bad_links(page, tool, fixture, results):
    """Each bad link gets the codec's one line outside the picture, and a game can be played
    instead."""
    with open(fixture, 'rb') as f:
        good = f.read()
    cap = None
    other_rules = bytearray(good)
    other_rules[6:8] = struct.pack('<H', struct.unpack('<H', good[6:8])[0] + 1)
    flipped = bytearray(good)
    flipped[60] ^= 0x10
    cases = [
        ('base64 junk', '#r=S0VMUgE*AQAR'),
        # Whole bytes, the last 81 gone.
        ('cut short', link_of(good)[:3 + 4 * ((len(good) - 81) // 3)]),
        ('a flipped bit', link_of(bytes(flipped))),
        ('another rules version', link_of(with_crc(bytes(other_rules)))),
        ('not a replay', link_of(b'PK\x03\x04' + bytes(60))),
        ('past the length cap', None),
    ]

    def case(name, link):
        def test():
            nonlocal cap
            if link is None:
                # Past what a command line takes: the codec's line as it words it. The page
                # makes the address itself (through the driver, a long one takes half a minute).
                if cap is None:
                    cap = page.js('return Module._kelmo_replay_link_cap()')
                want = 'link is over {:,} characters'.format(cap)
                page.driver.get('about:blank')
                page.js('location.assign(arguments[0] + "#r=" + "A".repeat(arguments[1]))',
                        page.url + 'index.html?renderer=software', cap + 4)
                wait_for('the page', lambda: page.js('return !!(window.Module && Module.calledRun)'), LOAD_TIMEOUT)
            else:
                want = codec_line(tool, link)
                page.load(fragment=link)
            s = wait_for('the refusal', lambda: (lambda s: s if s['line'].startswith(REFUSED) else None)(page.state()), 10)
            if s['line'] != REFUSED + want or s['kind'] != 'bad' or s['watching']:
                raise AssertionError('the page says %r, the codec %r' % (s['line'], want))
            if 'cannot be played' not in s['message']:
                raise AssertionError('the picture\'s room says %r' % s['message'])
            print('figure: %s: %r' % (name, s['line']))
            page.click('#message button')
            wait_for('a game', lambda: count_colour(page.picture(), title_box(), TITLE_COLOUR) >= 300, 10)
            s = page.state()
            if s['line'] or s['message'] or s['watching'] or '#r=' in page.driver.current_url:
                raise AssertionError('playing instead leaves %r' % s)
            page.keys('z', hold=2)
            wait_for('the game started', lambda: count_colour(page.picture(), title_box(), TITLE_COLOUR) < 300, 5)
        return test

    for name, link in cases:
        timed(results, 'a bad link (%s) gets the codec\'s one line, and the page plays a game instead' % name,
              case(name, link))


def files(page, fixture, results):
    """A .kelr dropped on the page plays; one over the size cap is refused unread; the file
    picker takes one too."""
    drop = '''
        var bytes = Uint8Array.from(atob(arguments[0]), function (c) { return c.charCodeAt(0); });
        var size = arguments[2];
        var parts = size ? [new Uint8Array(size)] : [bytes];
        var dt = new DataTransfer();
        dt.items.add(new File(parts, arguments[1], { type: 'application/octet-stream' }));
        document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true,
                                                                              cancelable: true }));'''
    with open(fixture, 'rb') as f:
        good = base64.b64encode(f.read()).decode()

    def dropped():
        page.load()
        page.wait_frames(10)
        page.js(drop, good, 'desktop-game.kelr', 0)
        wait_for('watching', lambda: page.state()['watching'] and page.state()['frame'] > 0, 10)
        page.keys(Keys.END)
        s = page.ended_line(10)
        if 'match the file (frames %d, score %d)' % (FIXTURE_FRAMES, FIXTURE_SCORE) not in s['line']:
            raise AssertionError('the dropped file ended with %r' % s['line'])

    def too_large():
        cap = page.js('return Module._kelmo_replay_size_cap()')
        page.js(drop, '', 'huge.kelr', cap + 4096)
        s = wait_for('the refusal', lambda: (lambda s: s if s['line'].startswith(REFUSED) else None)(page.state()), 10)
        if s['line'] != REFUSED + 'huge.kelr: file is over 1 MiB':
            raise AssertionError('a file over the cap: %r' % s['line'])

    def picked():
        path = os.path.abspath(os.path.join(page.shots, 'picked.kelr'))
        with open(path, 'wb') as f:
            f.write(base64.b64decode(good))
        page.driver.find_element('id', 'games-file').send_keys(path)
        wait_for('watching', lambda: page.state()['watching'] and page.state()['frame'] > 0, 10)
        page.keys(Keys.END)
        s = page.ended_line(10)
        if 'match the file' not in s['line']:
            raise AssertionError('the picked file ended with %r' % s['line'])

    timed(results, 'a .kelr dropped on the page plays to its end, matched', dropped)
    timed(results, 'a file over the size cap is refused with the codec\'s line', too_large)
    timed(results, 'a .kelr from the file picker plays', picked)


def refused_storage(page, results):
    def test():
        page.load('no-idb.html')
        s = wait_for('the note', lambda: (lambda s: s if 'does not let the page keep games' in s['note'] else None)(
            page.state()), 10)
        page.keys('z', hold=2)
        page.wait_frames(30)
        page.tap(Keys.ESCAPE)
        wait_for('the game ended', lambda: 'ended' in page.state()['message'], 10)
        s = wait_for('the game in the list', lambda: (lambda s: s if s['games'] else None)(page.state()), 10)
        if len(s['records']) != 1 or 'does not let the page keep games' not in s['note']:
            raise AssertionError('without IndexedDB the list shows %r, %r' % (s['games'], s['note']))
    timed(results, 'a browser that refuses IndexedDB: the game plays, the list says it cannot keep games and keeps '
          'this page\'s', test)


def closed_page(page, results):
    def test():
        page.load()
        # The games earlier pages of the test left are kept by now.
        time.sleep(1)
        before = set(r['id'] for r in page.state()['records'])
        page.keys('z', hold=2)
        # Past the first five-second batch, then the page stands still and is closed.
        page.wait_frames(6 * 60)
        played = page.freeze()
        page.driver.get('about:blank')
        page.load()
        def closed():
            found = [r for r in page.state()['records'] if r['id'] not in before and r['frames'] >= 60]
            return found[0] if found else None
        record = wait_for('the closed page\'s game', closed, 10)
        kept = record['frames']
        print('figure: a page closed after %d frames: its replay holds %d' % (played, kept))
        # It stood still when it was closed: what the kit held then was handed over.
        if kept != played:
            raise AssertionError('a page closed after %d frames left a replay of %d' % (played, kept))
        page.open_list()
        page.game_button('watch', [r['id'] for r in page.state()['records']].index(record['id'])).click()
        wait_for('watching', lambda: page.state()['watching'] and page.state()['frame'] > 0, 10)
        page.keys(Keys.END)
        s = page.ended_line(10)
        if 'match the file (frames %d,' % kept not in s['line']:
            raise AssertionError('the closed page\'s replay ended with %r' % s['line'])
    timed(results, 'a page closed mid-game: its journal, with what the kit held when the page went, becomes a replay '
          'at the next start and plays to its end matched', test)


def boxes_meet(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def layouts(driver, url, fixture_url_link, shots, results):
    """The list open and the watcher's touch controls in the layouts: a desktop and phones
    in portrait and landscape. Nothing lies on the picture or on a control."""
    def check(phone_or_page, size, name, labels):
        page = Page(driver, url, shots)
        # The picture as it is seen: the part of the view within the stage.
        view = page.js('''
            var v = document.getElementById('view').getBoundingClientRect(),
                s = document.getElementById('stage').getBoundingClientRect();
            return [Math.max(v.left, s.left), Math.max(v.top, s.top), Math.min(v.right, s.right),
                    Math.min(v.bottom, s.bottom)];''')
        games = page.js('var b = document.getElementById("games").getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]')
        if games[2] - games[0] < 100 or games[3] - games[1] < 40:
            raise AssertionError('%s: the list has no room: %r' % (name, games))
        if boxes_meet(view, games):
            raise AssertionError('%s: the list %r lies on the picture %r' % (name, games, view))
        for label in labels:
            box, shown = phone_or_page.rect(label)
            if not shown:
                raise AssertionError('%s: %s is not shown' % (name, label))
            if box[0] < 0 or box[1] < 0 or box[2] > size[0] + 0.5 or box[3] > size[1] + 0.5:
                raise AssertionError('%s: %s lies outside the viewport: %r' % (name, label, box))
            if boxes_meet(box, view) or boxes_meet(box, games):
                raise AssertionError('%s: %s lies on the picture or the list: %r' % (name, label, box))
        for label in GAME_CONTROLS if labels else []:
            if phone_or_page.rect(label)[1]:
                raise AssertionError('%s: the game\'s %s is shown while a replay plays' % (name, label))
        print('figure: %s: the picture %.0f x %.0f CSS px, the list %.0f x %.0f' % (
            name, view[2] - view[0], view[3] - view[1], games[2] - games[0], games[3] - games[1]))

    def desktop():
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 1366, 'height': 657, 'deviceScaleFactor': 1, 'mobile': False})
        try:
            page = Page(driver, url, shots)
            page.load(fragment=fixture_url_link)
            page.open_list()
            time.sleep(0.3)
            check(PageRects(page), (1366, 657), 'desktop 1366 x 657', [])
            Image.open(io.BytesIO(driver.get_screenshot_as_png())).save(os.path.join(shots, 'desktop-list.png'))
        finally:
            driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def phone(size, name):
        def test():
            p = Phone(driver, size, shots)
            try:
                driver.get('about:blank')
                p.load(url + 'index.html?renderer=software' + fixture_url_link)
                p.tap('view')
                wait_for('the watcher\'s controls', lambda: p.rect('Pause')[1], 5)
                frame = driver.execute_script('return Module._kelmo_watch_frame()')
                p.tap('Pause')
                wait_for('paused', lambda: 'paused' in driver.execute_script('return document.title'), 5)
                p.tap('One frame')
                wait_for('one frame', lambda: driver.execute_script('return Module._kelmo_watch_frame()') > frame, 5)
                driver.execute_script('document.getElementById("games-toggle").click()')
                time.sleep(0.5)
                check(p, size, name, WATCH_CONTROLS)
                p.save_page(name.replace(' ', '-'))
            finally:
                driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
                driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        return test

    timed(results, 'desktop 1366 x 657: the list open below the picture, off it', desktop)
    timed(results, 'phone portrait: the watcher\'s touch controls instead of the game\'s (Pause and One frame work); '
          'the list open, off the picture and the controls', phone((390, 844), 'phone portrait'))
    timed(results, 'phone landscape: the same', phone((844, 390), 'phone landscape'))


class PageRects:
    """Phone.rect for a page without touch emulation."""

    def __init__(self, page):
        self.page = page

    def rect(self, label):
        r = self.page.js('''var e = document.querySelector('[aria-label="' + arguments[0] + '"]');
            var b = e.getBoundingClientRect(), s = getComputedStyle(e);
            return [b.left, b.top, b.right, b.bottom, s.display !== 'none' && s.visibility !== 'hidden' && b.width > 0];''',
                         label)
        return tuple(r[:4]), r[4]


def main():
    url, shots, layout, tool, fixture = sys.argv[1:6]
    LAYOUT.load(layout)
    os.makedirs(shots, exist_ok=True)
    results = Results()
    started = time.monotonic()
    driver, profile = web_test.start_browser()
    try:
        page = Page(driver, url, shots)
        round_trip(page, tool, results)
        fixture_link(page, tool, fixture, results)
        bad_links(page, tool, fixture, results)
        files(page, fixture, results)
        closed_page(page, results)
        refused_storage(page, results)
        code, out, _ = node_replay(tool, '--link', fixture)
        layouts(driver, url, out.strip(), shots, results)
        web_test.no_csp_violations(driver, results)
    finally:
        web_test.stop_browser(driver, profile)
    print('figure: the replay tests took %.0f s' % (time.monotonic() - started))
    print('%d passed, %d failed' % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
