# shellcheck shell=bash
# A Wine prefix of our own with a persistent server, shared by test.sh and the smoke test
# (tests/window/smoke_test.sh).
# Source it from bash, then:
#   wine_up PREFIX   creates the prefix if needed and starts its server
#   wine_down        stops the server and every Windows program in the prefix
# and run programs with "$wine64" program.exe.
#
# Without a persistent server every wine64 start brings up its own, and CTest waits on the
# server's inherited output and hangs or crawls. WINEDEBUG=-all would hide a missing DLL
# behind a silent exit code 53, so module errors stay on.
#
# The first program of a session that needs a desktop starts one (explorer.exe /desktop)
# with the display it was itself given, and the later programs of the session draw there:
# after a unit test started without DISPLAY, the game cannot open its window ("Couldn't
# create window"). So the unit tests (no display) and the smoke test (Xvfb) each have a
# session of their own.

wine64=
wineserver=
wine_started=

wine_find() {
    local dir
    for dir in /usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin; do
        if [[ -x $dir/wine64 ]]; then
            wine64=$dir/wine64
            break
        fi
    done
    [[ -n $wine64 ]] || wine64=$(command -v wine64 || true)
    [[ -n $wine64 ]] || { echo "wine64 not found (package wine64)" >&2; return 1; }
    # The server must be the one of the same Wine.
    wineserver=$(dirname "$wine64")/wineserver
    [[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)
    [[ -n $wineserver ]] || { echo "wineserver not found" >&2; return 1; }
}

wine_up() {
    wine_find || return 1
    export WINEPREFIX=$1 WINEARCH=win64
    export WINEDEBUG=${KELMO_WINEDEBUG:--all,err+module}
    # No Mono or Gecko: nothing here needs them, and wineboot would offer to download them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The server works in the prefix: it must be there before it starts. A server left by
    # a run that was killed would hold the old session.
    mkdir -p "$WINEPREFIX"
    "$wineserver" -k </dev/null >/dev/null 2>&1 && "$wineserver" -w </dev/null >/dev/null 2>&1
    # The server and wineboot must not keep our output open, or whoever reads it waits for
    # them to end.
    if ! "$wineserver" -p </dev/null >/dev/null 2>&1; then
        echo "wineserver -p failed in $WINEPREFIX" >&2
        return 1
    fi
    wine_started=1
    if ! "$wine64" wineboot </dev/null >/dev/null 2>&1; then
        echo "wineboot failed in $WINEPREFIX" >&2
        return 1
    fi
}

wine_down() {
    if [[ -n $wine_started ]]; then
        "$wineserver" -k </dev/null >/dev/null 2>&1 || true
        "$wineserver" -w </dev/null >/dev/null 2>&1 || true
        wine_started=
    fi
}
