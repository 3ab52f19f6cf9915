#!/usr/bin/env bash
# The controls are written in five places for five readers: the README's table, the pad's
# bits in docs/development.md, the man page, the Windows folder's text (tools/windows/build.sh
# writes it) and the page's legend. This checks that each place names every control it should,
# so that a control added, moved or renamed in one cannot be missing from another.
#   tests/docs/controls_test.sh REPO
set -uo pipefail
repo=$(cd "${1:?usage: controls_test.sh REPO}" && pwd)

# Each place's part about the controls.
section() {
    case $1 in
    readme) sed -n '/^## Controls/,/^## /p' "$repo/README.md" ;;
    development) sed -n '/^| Bit | Keys | Controller |/,/^$/p' "$repo/docs/development.md" ;;
    man) sed -n '/^\.SH CONTROLS/,/^\.SH REPLAYS/p' "$repo/packaging/kelmo.6" | sed 's/\\-/-/g; s/^\.[A-Z]* //' ;;
    windows) sed -n '/^Keys while watching/,/^Sound:/p' "$repo/tools/windows/build.sh" ;;
    # The Sound button names its key and the pad's chord in its title.
    page) sed -n '/<div id="controls">/,/<\/div>/p' "$repo/platform/web/index.html" |
        sed -E 's/title="([^"]*)"/>\1</g; s/<[^>]*>//g' ;;
    esac
}

# control | the places that name it | what names it (an extended regular expression)
controls=(
    "move left|readme development man windows page|(^|[^A-Za-z])Left|←"
    "move right|readme development man windows page|(^|[^A-Za-z])Right|→"
    "drop|readme development man windows page|Down|↓"
    "keypad|readme development man|keypad 4"
    "turn|readme development man windows page|(^|[^A-Za-z])Z([^A-Za-z]|$)"
    "turn back|readme development man windows page|(^|[^A-Za-z])X([^A-Za-z]|$)"
    "quit|readme development man windows page|Esc"
    "fullscreen|readme man windows page|F11"
    "fullscreen, the other key|readme man windows|Alt\+Enter"
    "sound|readme man windows page|(^|[^A-Za-z])M([^A-Za-z]|$)"
    "a controller's A and B|readme development man windows page|(^|[^A-Za-z])A([^A-Za-z]|$)"
    "a controller's quit|readme man windows page|Back ?\+ ?Start|Back and Start"
    "a controller's sound|readme man windows page|Back ?\+ ?Y|Back and Y"
    "a replay's pause|man windows page|Space"
    "a replay's speed|man windows page|\+"
    "a replay's start and end|man windows page|Home"
)

fail=0
for entry in "${controls[@]}"; do
    IFS='|' read -r control places pattern <<<"$entry"
    for place in $places; do
        if ! section "$place" | grep -Eq -- "$pattern"; then
            echo "the controls of '$place' do not name: $control (/$pattern/)"
            fail=1
        fi
    done
done
for place in readme development man windows page; do
    [[ -n $(section "$place") ]] || { echo "no controls found in '$place': the check reads the wrong part"; fail=1; }
done
[[ $fail -eq 0 ]] && echo "controls: the five places name every control"
exit $fail
