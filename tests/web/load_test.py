#!/usr/bin/python3
"""A first visit to the page over a phone network, as someone opening a shared link would.

    load_test.py SITE RESULTS_DIR            the test: bytes, fetches, layout shifts
    load_test.py --bench SITE RESULTS_DIR [OTHER_SITE]
                                             the same visits timed on three links (and
                                             another build's site, visit for visit)
    load_test.py --serve SITE PORT_FILE      the gzip host, unshaped, until stopped (for
                                             Lighthouse, which shapes its own link)

SITE is tools/web/build.sh's folder. A server of the test's own serves it on 127.0.0.1 (a
free port) and shapes the link there, for every request the browser makes, the service
worker's included (throttling inside the browser would miss those): each response waits a
round trip before its first byte, and all responses share one budget of bytes a second, as
one phone's link does. It serves the files as a plain static host does (Last-Modified, no
Cache-Control, 304 for a revalidation) and, as the other host, gzipped where a host would
compress (not the PNG icons).

Each visit is a cold headless Chromium (a new profile, no GPU) opening the folder's address.
A first visit lasts until the service worker is active and the network has been quiet for
two seconds. The test fails when a file was fetched twice in it (a 304 is not a fetch), when
the bytes moved pass the goals (1.0 MB from the plain host, 400 KB from the gzip host), or
when the layout shifted without input (layout-shift entries). Bytes per file go to
RESULTS_DIR/load-<host>.json. Times (navigation to the title's first frame, read from the
page) are printed as figures, never asserted: --bench prints them for Slow 4G (8.1 Mbit/s,
165 ms round trip) and Fast 3G (1.44 Mbit/s, 562.5 ms) from the gzip host, and Slow 4G from
the plain host.
"""
import email.utils
import gzip
import json
import os
import socketserver
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, HTTPServer

import web_test

GOALS = {'plain': 1000 * 1000, 'gzip': 400 * 1000}
# Bytes a second and the round trip. DevTools' throttling figures (9 and 1.6 Mbit/s, less
# 10 %; 60 and 150 ms of latency, times 2.75 and 3.75); with them the page as it was before it
# was made small gave the first figures measured for it (2.5 s and 10.3 s gzipped, 7.0 s plain).
LINKS = {
    'Slow 4G': (9e6 * 0.9 / 8, 0.165),
    'Fast 3G': (1.6e6 * 0.9 / 8, 0.5625),
}
TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
         '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
         '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8'}
COMPRESSED = ('.png',)
CHUNK = 8192
QUIET_S = 2.0
# Hang guards only.
VISIT_TIMEOUT = 180
MAX_FILE_BYTES = 64 * 1024 * 1024


class Link:
    """One budget of bytes a second, shared by every connection, and a round trip per
    response."""

    def __init__(self, rate, rtt):
        self.rate = rate
        self.rtt = rtt
        self.lock = threading.Lock()
        self.free_at = 0.0

    def send(self, write, data):
        for at in range(0, len(data), CHUNK):
            piece = data[at:at + CHUNK]
            with self.lock:
                start = max(time.monotonic(), self.free_at)
                self.free_at = start + len(piece) / self.rate
                until = self.free_at
            delay = until - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            write(piece)


class Site:
    def __init__(self, folder, compress, link):
        self.folder = os.path.realpath(folder)
        self.compress = compress
        self.link = link
        self.lock = threading.Lock()
        self.fetches = {}      # path?query -> [count of full responses, body bytes]
        self.revalidated = {}  # path?query -> count of 304s
        self.busy = 0
        self.last = time.monotonic()
        self.gzipped = {}

    def note(self, key, status, size):
        with self.lock:
            if status == 200:
                entry = self.fetches.setdefault(key, [0, 0])
                entry[0] += 1
                entry[1] += size
            elif status == 304:
                self.revalidated[key] = self.revalidated.get(key, 0) + 1

    def begin(self):
        with self.lock:
            self.busy += 1

    def end(self):
        with self.lock:
            self.busy -= 1
            self.last = time.monotonic()

    def quiet_for(self):
        with self.lock:
            return 0.0 if self.busy else time.monotonic() - self.last

    def body(self, path, gzipped):
        with open(path, 'rb') as f:
            data = f.read(MAX_FILE_BYTES + 1)
        if len(data) > MAX_FILE_BYTES:
            raise OSError('larger than %d bytes' % MAX_FILE_BYTES)
        if not gzipped:
            return data
        with self.lock:
            if path not in self.gzipped:
                self.gzipped[path] = gzip.compress(data, 6, mtime=0)
            return self.gzipped[path]


def handler_for(site):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'

        def log_message(self, *args):
            pass

        def do_GET(self):
            site.begin()
            try:
                self.serve()
            finally:
                site.end()

        def serve(self):
            key = self.path
            path = key.split('?', 1)[0].split('#', 1)[0]
            if path.endswith('/'):
                path += 'index.html'
            local = os.path.realpath(os.path.join(site.folder, path.lstrip('/')))
            time.sleep(site.link.rtt)
            if not local.startswith(site.folder + os.sep) or not os.path.isfile(local):
                self.send_response(404)
                self.send_header('Content-Length', '0')
                self.end_headers()
                site.note(key, 404, 0)
                return
            mtime = int(os.path.getmtime(local))
            since = self.headers.get('If-Modified-Since')
            if since:
                try:
                    if int(email.utils.parsedate_to_datetime(since).timestamp()) >= mtime:
                        self.send_response(304)
                        self.send_header('Content-Length', '0')
                        self.end_headers()
                        site.note(key, 304, 0)
                        return
                except (TypeError, ValueError):
                    pass
            extension = os.path.splitext(local)[1]
            gzipped = (site.compress and 'gzip' in self.headers.get('Accept-Encoding', '')
                       and extension not in COMPRESSED)
            data = site.body(local, gzipped)
            self.send_response(200)
            self.send_header('Content-Type', TYPES.get(extension, 'application/octet-stream'))
            self.send_header('Content-Length', str(len(data)))
            self.send_header('Last-Modified', email.utils.formatdate(mtime, usegmt=True))
            if site.compress:
                self.send_header('Vary', 'Accept-Encoding')
            if gzipped:
                self.send_header('Content-Encoding', 'gzip')
            self.end_headers()
            site.link.send(self.wfile.write, data)
            site.note(key, 200, len(data))

    return Handler


class Server(socketserver.ThreadingMixIn, HTTPServer):
    daemon_threads = True


# Layout shifts without input since the page began: Chromium keeps them for an observer that
# asks for the buffered ones (they are not in performance.getEntriesByType).
SHIFTS = '''
    var done = arguments[0], seen = [];
    var observer = new PerformanceObserver(function (list) { seen = seen.concat(list.getEntries()); });
    observer.observe({ type: 'layout-shift', buffered: true });
    setTimeout(function () {
      seen = seen.concat(observer.takeRecords());
      observer.disconnect();
      done(seen.filter(function (e) { return !e.hadRecentInput; }).map(function (e) {
        return { value: e.value, at: e.startTime, sources: (e.sources || []).map(function (s) {
          return s.node ? (s.node.id || s.node.nodeName) : '?'; }) };
      }));
    }, 500);'''


def visit(site_dir, compress, link, viewport=(1366, 657)):
    """One cold first visit; what moved, and the page's figures."""
    site = Site(site_dir, compress, Link(*link))
    server = Server(('127.0.0.1', 0), handler_for(site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = 'http://127.0.0.1:%d/' % server.server_address[1]
    driver, profile = web_test.start_browser()
    try:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': viewport[0], 'height': viewport[1], 'deviceScaleFactor': 1, 'mobile': False})
        # Layout-shift entries are only buffered for an observer registered before they
        # happen, or with buffered: true, which Chromium honours for this type.
        driver.get(url)
        end = time.monotonic() + VISIT_TIMEOUT
        first = web_test.wait_for('the title\'s first frame', lambda: driver.execute_script(
            'return window.Module && Module.kelmoFirstFrameMs'), VISIT_TIMEOUT)
        web_test.wait_for('the service worker, active', lambda: driver.execute_async_script(
            'var done = arguments[0]; navigator.serviceWorker.getRegistration().then('
            'function (r) { done(!!(r && r.active && r.active.state === "activated")); }, function () { done(false); });'),
            max(1, end - time.monotonic()))
        web_test.wait_for('two quiet seconds', lambda: site.quiet_for() >= QUIET_S, max(1, end - time.monotonic()))
        shifts = driver.execute_async_script(SHIFTS)
        renderer = driver.execute_script('return Module.kelmoRenderer')
    finally:
        web_test.stop_browser(driver, profile)
        server.shutdown()
        server.server_close()
    with site.lock:
        fetches = {k: list(v) for k, v in site.fetches.items()}
        revalidated = dict(site.revalidated)
    return {'first_frame_ms': first, 'fetches': fetches, 'revalidated': revalidated, 'shifts': shifts,
            'renderer': renderer, 'bytes': sum(v[1] for v in fetches.values())}


def report(host, result, results_dir):
    with open(os.path.join(results_dir, 'load-%s.json' % host), 'w') as f:
        json.dump(result, f, indent=1, sort_keys=True)
    for key in sorted(result['fetches']):
        count, size = result['fetches'][key]
        print('figure: %s host: %-40s %8d bytes%s' % (host, key, size, '' if count == 1 else ' (%d fetches)' % count))
    print('figure: %s host: %d bytes in all on a first visit' % (host, result['bytes']))


def test(site_dir, results_dir):
    results = web_test.Results()
    for host, compress in (('plain', False), ('gzip', True)):
        state = {}

        def first_visit():
            state['r'] = r = visit(site_dir, compress, LINKS['Slow 4G'])
            report(host, r, results_dir)
            print('figure: %s host, Slow 4G: the title\'s first frame %.0f ms after navigation'
                  % (host, r['first_frame_ms']))
            twice = {k: v[0] for k, v in r['fetches'].items() if v[0] > 1}
            if twice:
                raise AssertionError('fetched more than once: %s' % twice)
            # The folder's address and index.html are one page.
            pages = [k for k in r['fetches'] if k.split('?')[0] in ('/', '/index.html')]
            if len(pages) > 1:
                raise AssertionError('the page fetched as %s' % pages)
            if r['bytes'] > GOALS[host]:
                raise AssertionError('%d bytes on a first visit, over the goal of %d' % (r['bytes'], GOALS[host]))
        results.run('%s host: a first visit fetches each file once, %d bytes at most' % (host, GOALS[host]),
                    first_visit)

        def no_shift():
            r = state.get('r')
            if r is None:
                raise AssertionError('no visit to look at')
            if r['shifts']:
                raise AssertionError('the layout shifted without input: %s' % r['shifts'])
        results.run('%s host: the layout holds the picture\'s place from the first paint' % host, no_shift)
    print('%d passed, %d failed' % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


def bench(site_dir, results_dir, other=None):
    for name, host, compress in (('Slow 4G', 'gzip', True), ('Fast 3G', 'gzip', True), ('Slow 4G', 'plain', False)):
        for label, folder in [('', site_dir)] + ([(' (%s)' % other, other)] if other else []):
            r = visit(folder, compress, LINKS[name])
            twice = sum(v[0] - 1 for v in r['fetches'].values())
            print('figure%s: %s, %s host: the title\'s first frame %.0f ms after navigation; %d bytes on the first '
                  'visit, %d files fetched again' % (label, name, host, r['first_frame_ms'], r['bytes'], twice), flush=True)
    return 0


def serve(site_dir, port_file):
    server = Server(('127.0.0.1', 0), handler_for(Site(site_dir, True, Link(1e12, 0.0))))
    with open(port_file, 'w') as f:
        f.write('%d\n' % server.server_address[1])
    server.serve_forever()


def main():
    args = sys.argv[1:]
    mode = args[0] if args[:1] in (['--bench'], ['--serve']) else ''
    if mode:
        args = args[1:]
    if len(args) != 2 and not (mode == '--bench' and len(args) == 3):
        sys.exit(__doc__)
    if mode == '--serve':
        return serve(args[0], args[1])
    os.makedirs(args[1], exist_ok=True)
    if mode == '--bench':
        return bench(*args)
    return test(args[0], args[1])


if __name__ == '__main__':
    sys.exit(main())
