#!/usr/bin/python3
"""Chromium's CPU while the game plays, side by side with a bare SDL2 page.

    web_bench.py GAME_URL BARE_URL [SECONDS] [ROUNDS] [VIEWPORT] [still]

Each run starts a fresh headless Chromium with a VIEWPORT (default 1366x657, a laptop's
browser window, where the page fills its room at 1.3x from a 2x backing store), loads the
page (the game is started with Z and left to play), waits 3 s, then counts the CPU time of every Chromium process over SECONDS
(default 15) of wall clock, and the frames the page's own counter ran. Runs are interleaved:
game, game muted and bare page, with WebGL (SwiftShader, ?renderer=opengl) and with SDL's
software renderer, then the game in the tests' browser without a GPU, with the page's own
choice (which should be the software renderer) and with ?renderer=opengl, ROUNDS times. The game's sound starts with its first key (Z), as a player's does; muted with
M, its audio context is suspended, so the difference between the two is what the sound costs
(the bare page has none).
With `still`, the pages are the game left at its title (not started: a picture that stands
still), the bare page and the bare page with no tiles (an empty canvas cleared and presented
each frame), and each game run also gives its presents a second (Module._kelmo_presents).
A figure, never a pass or fail: the machine is shared, so compare the game with the bare page
of the same round.
"""
import os
import statistics
import sys
import time

import psutil
from selenium.webdriver.common.action_chains import ActionChains

# The page's test helpers (the browser, the page) live with the page's tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'tests', 'web'))
import web_test  # noqa: E402

# The picture's size on the page (CSS px) and the multiple of its backing store.
SHOWN = '''
    var b = document.getElementById('view').getBoundingClientRect();
    return [b.width, b.height, document.getElementById('canvas').width / Module._kelmo_picture_width()]'''
WEBGL_FLAGS = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--enable-webgl']


def browser_cpu(driver):
    root = psutil.Process(driver.service.process.pid)
    total = 0.0
    for process in root.children(recursive=True):
        try:
            times = process.cpu_times()
            total += times.user + times.system
        except psutil.NoSuchProcess:
            pass
    return total


# The query each run asks with. 'webgl' runs in a browser whose GPU is SwiftShader (the
# flags above); the others in the page's tests' browser, without a GPU (--disable-gpu),
# where WebGL is Chromium's software fallback: 'choice' is the page's own choice there, which
# should be SDL's software renderer, and 'fallback' WebGL on that fallback.
QUERIES = {'webgl': 'renderer=opengl', 'software': 'renderer=software', 'choice': '', 'fallback': 'renderer=opengl'}


def one_run(url, renderer, is_game, muted, seconds, viewport, start=True):
    swiftshader = renderer == 'webgl'
    flags = list(WEBGL_FLAGS) if swiftshader else []
    driver, profile = web_test.start_browser(flags, without=['--disable-gpu'] if swiftshader else [])
    try:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': viewport[0], 'height': viewport[1], 'deviceScaleFactor': 1, 'mobile': False})
        query = [q for q in (url.partition('?')[2], QUERIES[renderer]) if q]
        page = web_test.Page(driver, url.partition('?')[0] + ('?' + '&'.join(query) if query else ''), '/tmp')
        webgl = driver.execute_script('return document.getElementById("canvas").getContext("2d") === null')
        if webgl != (renderer in ('webgl', 'fallback')):
            raise SystemExit('%s page did not get the %s renderer' % (url, 'software' if renderer == 'choice' else renderer))
        if is_game and start:
            ActionChains(driver, duration=0).key_down('z', page.canvas).key_up('z', page.canvas).perform()
            if muted:
                ActionChains(driver, duration=0).key_down('m', page.canvas).key_up('m', page.canvas).perform()
        time.sleep(3)
        count = 'return [Module._kelmo_frames(), performance.now(), Module._kelmo_presents ? Module._kelmo_presents() : -1]'
        cpu0, (f0, t0, p0) = browser_cpu(driver), driver.execute_script(count)
        time.sleep(seconds)
        cpu1, (f1, t1, p1) = browser_cpu(driver), driver.execute_script(count)
        wall = (t1 - t0) / 1000
        shown = driver.execute_script(SHOWN)
        return 100 * (cpu1 - cpu0) / wall, (f1 - f0) / wall, shown, ((p1 - p0) / wall if p0 >= 0 else float('nan'))
    finally:
        web_test.stop_browser(driver, profile)


def main():
    game_url, bare_url = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 15
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    viewport = tuple(int(v) for v in (sys.argv[5] if len(sys.argv) > 5 else '1366x657').split('x'))
    still = len(sys.argv) > 6 and sys.argv[6] == 'still'
    # (name, address, is the game, muted, started)
    pages = [('game', game_url, True, False, True), ('muted', game_url, True, True, True), ('bare', bare_url, False, False, True)]
    if still:
        pages = [('title', game_url, True, False, False), ('empty', bare_url + '?tiles=0', False, False, True),
                 ('bare', bare_url, False, False, True)]
    results = {}
    for round_ in range(rounds):
        for renderer in ('webgl', 'software', 'choice', 'fallback'):
            for name, url, is_game, muted, start in pages:
                if renderer in ('choice', 'fallback') and name != pages[0][0]:
                    continue
                cpu, fps, shown, presents = one_run(url, renderer, is_game, muted, seconds, viewport, start)
                results.setdefault((renderer, name), []).append((cpu, fps))
                print('round %d %-8s %-5s: Chromium CPU %5.1f %% of a core, %5.2f frames a second%s; %d x %d viewport, '
                      'picture %.0f x %.0f CSS px from a %dx backing store'
                      % ((round_ + 1, renderer, name, cpu, fps,
                          ', %.2f presents a second' % presents if is_game else '') + viewport + tuple(shown)), flush=True)
    print()
    for renderer in ('webgl', 'software'):
        first, second, bare = (statistics.median(c for c, _ in results[(renderer, name)]) for name, *_ in pages)
        print('%-8s median CPU: %s %5.1f %%, %s %5.1f %%, bare SDL2 page %5.1f %%; %s / %s %.2f, %s / bare %.2f'
              % (renderer, pages[0][0], first, pages[1][0], second, bare, pages[0][0], pages[1][0],
                 first / second if second else float('nan'), pages[0][0], first / bare if bare else float('nan')))
    choice = statistics.median(c for c, _ in results[('choice', pages[0][0])])
    fallback = statistics.median(c for c, _ in results[('fallback', pages[0][0])])
    print('without a GPU, the %s: the page\'s own choice %5.1f %%, ?renderer=opengl (WebGL on the software fallback) '
          '%5.1f %%: ratio %.2f' % (pages[0][0], choice, fallback, choice / fallback if fallback else float('nan')))


if __name__ == '__main__':
    main()
