#!/usr/bin/env bash
# The page's first visit over a phone network, and Lighthouse's scores. A benchmark: it
# prints figures and never fails on them.
#
#   bench/page_load.sh [BUILD_DIR [OTHER_SITE]]   (build-web; tools/web/build.sh builds it)
#
# First tests/web/load_test.py --bench: a cold headless Chromium opens the page through the
# test's own server, which shapes the link for every request (the service worker's too),
# on Slow 4G and Fast 3G from a gzip host and on Slow 4G from a plain one, and prints the
# time from navigation to the title's first frame and the bytes moved; the same, run by run,
# for OTHER_SITE when given (another build's site folder, say the last release's), so the
# two are measured side by side on the same machine at the same time. Then Lighthouse 12
# (npm's lighthouse@12, the last to run on Node 20; installed once into
# ~/.cache/kelmo/lighthouse-12) against the same site from the gzip host, unshaped
# (Lighthouse simulates its own link), mobile and desktop: its category scores, and every
# audit that did not pass with what it says.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${1:-$repo/build-web}
other=${2:-}
site=$build/site
[[ -f $site/kelmo.wasm ]] || { echo "page-load-bench: error: no web build in $site: run tools/web/build.sh first" >&2; exit 1; }

pkg_who=page-load-bench
# shellcheck source=../tools/lib/packages.sh
. "$repo/tools/lib/packages.sh"
pkg_install chromium chromium-driver python3 python3-selenium python3-pil
command -v npm >/dev/null || pkg_install npm
py=/usr/bin/python3
out=$build/page-load-bench
mkdir -p "$out"

"$py" "$repo/tests/web/load_test.py" --bench "$site" "$out" ${other:+"$other"}

lighthouse=${HOME:?HOME is not set}/.cache/kelmo/lighthouse-12
if [[ ! -x $lighthouse/node_modules/.bin/lighthouse ]]; then
    mkdir -p "$lighthouse"
    (cd "$lighthouse" && npm install --no-audit --no-fund --loglevel=error lighthouse@12) >&2
fi
rm -f "$out/port"
"$py" "$repo/tests/web/load_test.py" --serve "$site" "$out/port" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [[ -s $out/port ]] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$out/port")/"
for form in mobile desktop; do
    preset=()
    [[ $form == desktop ]] && preset=(--preset=desktop)
    CHROME_PATH=/usr/bin/chromium "$lighthouse/node_modules/.bin/lighthouse" "$url" "${preset[@]}" --quiet \
        --chrome-flags="--headless=new --no-sandbox --disable-gpu" --output=json --output-path="$out/lighthouse-$form.json"
    "$py" - "$form" "$out/lighthouse-$form.json" <<'PY'
import json, sys
form, path = sys.argv[1], sys.argv[2]
report = json.load(open(path))
scores = ', '.join('%s %d' % (c['title'], round(100 * c['score'])) for c in report['categories'].values())
print('Lighthouse %s: %s' % (form, scores))
for audit in report['audits'].values():
    if audit.get('scoreDisplayMode') in ('binary', 'numeric', 'metricSavings') and audit.get('score') is not None \
            and audit['score'] < 1:
        print('  not passed: %s (%s)%s' % (audit['title'], audit.get('displayValue', ''),
                                          ': ' + audit['explanation'] if audit.get('explanation') else ''))
PY
done
