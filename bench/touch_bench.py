#!/usr/bin/python3
"""The phone page measured: touch against keyboard latency, and Chromium's CPU.

    touch_bench.py LAYOUT GAME_URL BARE_URL [SECONDS] [ROUNDS] [PRESSES]

Latency, in one page on an emulated landscape phone (SDL's software renderer, so the page
can read the canvas): the page counts its frame callbacks and, right after the game's own
callback, reads which column the falling block's leftmost cell is in. A press is stamped
with the count of callbacks run before it was handled; its latency is the number of
callbacks until the first one whose picture shows the block moved the right way, so 1 is
the frame right after the event. PRESSES taps (default 12) of Left and Right by touch
(the on-screen d-pad), then as many by key (which hides the controls), at random phases.

CPU: Chromium's CPU while the game plays in the phone layout (started with a tap on
Turn), beside the bare SDL2 page in the same layout at the same fractional scale, with
WebGL and with the software renderer, ROUNDS times (default 2) over SECONDS (default 10).
LAYOUT holds the line of kelmo-replay --layout: the probe reads the well where it says.
A benchmark: it prints figures and never fails on them.
"""
import os
import random
import statistics
import sys
import time

import web_bench  # puts the page's tests on the path
import touch_test  # noqa: E402
import web_test  # noqa: E402
from layout import LAYOUT  # noqa: E402

# Formatted with the well's place and size: WELL_X, WELL_Y, COLUMNS, ROWS, CELL.
PROBE = '''
window.kelmoLatency = { calls: 0, changes: [], presses: [] };
(function () {
  var lat = window.kelmoLatency;
  var canvas = document.getElementById('canvas');
  var ctx = canvas.getContext('2d');
  var last = -2;
  var WELL_X = %d, WELL_Y = %d, COLUMNS = %d, ROWS = %d, CELL = %d;
  // The falling block's leftmost column (from 0): the leftmost bright cell middle in the
  // four rows from the topmost one that has any (the block falls above the landed ones),
  // row 0 (under NEXT) left out; -1 for none. The canvas holds the picture at a whole
  // multiple (platform/web/fit.js).
  function leftmost() {
    var k = canvas.width / Module._kelmo_picture_width();
    var width = COLUMNS * CELL * k;
    var img = ctx.getImageData(WELL_X * k, WELL_Y * k, width, ROWS * CELL * k).data;
    function bright(c, r) {
      var i = (((CELL * r + CELL / 2) * k) * width + (CELL * c + CELL / 2) * k) * 4;
      return img[i] + img[i + 1] + img[i + 2] > 240;
    }
    for (var top = 1; top < ROWS; ++top) {
      for (var c = 0; c < COLUMNS; ++c) {
        if (!bright(c, top)) continue;
        for (var col = 0; col < COLUMNS; ++col) {
          for (var r = top; r < top + 4 && r < ROWS; ++r) {
            if (bright(col, r)) return col;
          }
        }
      }
    }
    return -1;
  }
  var raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (callback) {
    return raf(function (t) {
      callback(t);
      lat.calls += 1;
      var col = leftmost();
      if (col !== last) lat.changes.push([lat.calls, col]);
      last = col;
    });
  };
  // Each press with the way it moves the block: -1 left, 1 right.
  window.addEventListener('keydown', function (e) {
    if (e.isTrusted && !e.repeat) lat.presses.push(['key', lat.calls, e.code === 'ArrowLeft' ? -1 : 1]);
  }, true);
  window.addEventListener('pointerdown', function (e) {
    var label = e.target.getAttribute && e.target.getAttribute('aria-label');
    if (label === 'Left' || label === 'Right') lat.presses.push(['touch', lat.calls, label === 'Left' ? -1 : 1]);
  }, true);
})();
'''


def latency(url, presses):
    driver, profile = web_test.start_browser()
    try:
        phone = touch_test.Phone(driver, touch_test.LANDSCAPE, '/tmp')
        phone.load(url + '?renderer=software')
        x, y, width, height = LAYOUT.well
        driver.execute_script(PROBE % (x, y, width // LAYOUT.cell, height // LAYOUT.cell, LAYOUT.cell))
        phone.tap('Turn')
        phone.wait_frames(60)
        driver.execute_script('kelmoLatency.presses = []')
        for kind in ('touch', 'key'):
            for i in range(presses):
                left = i % 2 == 0
                time.sleep(random.uniform(0.25, 0.45))
                if kind == 'touch':
                    phone.tap('Left' if left else 'Right')
                else:
                    key = ('ArrowLeft', 37) if left else ('ArrowRight', 39)
                    for event in ('keyDown', 'keyUp'):
                        phone.cdp('Input.dispatchKeyEvent', {'type': event, 'code': key[0], 'key': key[0],
                                                             'windowsVirtualKeyCode': key[1]})
        time.sleep(0.5)
        lat = driver.execute_script('return kelmoLatency')
    finally:
        web_test.stop_browser(driver, profile)
    frames = {'touch': [], 'key': []}
    missed = {'touch': 0, 'key': 0}
    for kind, at, step in lat['presses']:
        before = [col for call, col in lat['changes'] if call <= at]
        after = [(call, col) for call, col in lat['changes'] if at < call <= at + 20]
        if before and after and after[0][1] - before[-1] == step:
            frames[kind].append(after[0][0] - at)
        else:
            missed[kind] += 1
    for kind in ('touch', 'key'):
        got = frames[kind]
        if got:
            print('latency %-5s: %2d presses, frames to screen median %.1f, max %d, %s (%d not seen: wall or new block)'
                  % (kind, len(got), statistics.median(got), max(got), sorted(got), missed[kind]), flush=True)
        else:
            print('latency %-5s: no press seen' % kind)


def cpu_run(url, renderer, is_game, seconds):
    flags = list(web_bench.WEBGL_FLAGS) if renderer == 'webgl' else []
    driver, profile = web_test.start_browser(flags, without=['--disable-gpu'] if renderer == 'webgl' else [])
    try:
        phone = touch_test.Phone(driver, touch_test.LANDSCAPE, '/tmp')
        phone.load(url + '?' + web_bench.QUERIES[renderer])
        if is_game:
            phone.tap('Turn')
        else:
            phone.down(0, 'canvas')  # the bare page runs on a touch as the game does
            phone.up(0)
        time.sleep(3)
        canvas, _ = phone.rect('view')
        cpu0, (f0, t0) = web_bench.browser_cpu(driver), driver.execute_script(
            'return [Module._kelmo_frames(), performance.now()]')
        time.sleep(seconds)
        cpu1, (f1, t1) = web_bench.browser_cpu(driver), driver.execute_script(
            'return [Module._kelmo_frames(), performance.now()]')
        wall = (t1 - t0) / 1000
        return 100 * (cpu1 - cpu0) / wall, (f1 - f0) / wall, canvas
    finally:
        web_test.stop_browser(driver, profile)


def main():
    LAYOUT.load(sys.argv[1])
    game_url, bare_url = sys.argv[2], sys.argv[3]
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 2
    presses = int(sys.argv[6]) if len(sys.argv) > 6 else 12
    latency(game_url, presses)
    results = {}
    for round_ in range(rounds):
        for renderer in ('webgl', 'software'):
            for name, url in (('game', game_url), ('bare', bare_url)):
                cpu, fps, canvas = cpu_run(url, renderer, name == 'game', seconds)
                results.setdefault((renderer, name), []).append(cpu)
                print('round %d phone %-8s %-4s: Chromium CPU %5.1f %% of a core, %5.2f frames a second, '
                      'picture %.0f x %.0f CSS px at 3x' % (round_ + 1, renderer, name, cpu, fps,
                                                          canvas[2] - canvas[0], canvas[3] - canvas[1]), flush=True)
    for renderer in ('webgl', 'software'):
        game = statistics.median(results[(renderer, 'game')])
        bare = statistics.median(results[(renderer, 'bare')])
        print('phone %-8s median CPU: game %5.1f %%, bare SDL2 page %5.1f %%, ratio %.2f'
              % (renderer, game, bare, game / bare if bare else float('nan')))


if __name__ == '__main__':
    main()
