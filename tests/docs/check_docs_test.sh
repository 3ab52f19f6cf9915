#!/usr/bin/env bash
# tools/check_docs.sh on documents that are wrong on purpose (stale/: lines as they stood
# before files moved, beside lines that are right) finds each wrong name and no right one.
#   tests/docs/check_docs_test.sh REPO
set -uo pipefail
repo=$(cd "${1:?usage: check_docs_test.sh REPO}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# document:line name: what the check must say, one line each.
expected=(
    'docs/development.md:3: names `tools/replay/`'                     # a folder that moved
    'docs/development.md:4: names `sdl_input.cpp`'                     # a file of another folder on an item
    'docs/development.md:7: names `tests/support/simulated_play.h`'    # a path that moved
    'docs/development.md:7: names `tools/replay/kelmo-replay`'         # a path in the prose
    'docs/development.md:8: names `missing.md`'                      # a link to no page
    'platform/README.md:5: names `regular_file_*.cpp`'                 # a pattern its row's folder lost
    'platform/README.md:6: names `journal.cpp`'                        # bare names in another folder's row
    'platform/README.md:6: names `watch_keys.cpp`'
    'platform/README.md:6: names `watch_state.cpp`'
    'platform/README.md:11: names `desktop/journal.cpp`'               # a path from the document's folder
)

fail=0
out=$("$repo/tools/check_docs.sh" "$repo" "$here/stale" 2>&1)
status=$?
[[ $status -eq 1 ]] || { echo "the stale documents gave exit $status, not 1:"; echo "$out"; fail=1; }
for line in "${expected[@]}"; do
    grep -qF -- "$line," <<<"$out" || { echo "not found: $line"; fail=1; }
done
found=$(grep -c ': names `' <<<"$out")
if [[ $found -ne ${#expected[@]} ]]; then
    echo "the check found $found names, ${#expected[@]} are wrong; it said:"
    echo "$out"
    fail=1
fi

# The repository's own documents pass.
"$repo/tools/check_docs.sh" "$repo" || { echo "the repository's own documents fail the check"; fail=1; }
exit $fail
