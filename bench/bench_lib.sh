# Shared by latency.sh and cpu_play.sh: the packages they need and the programs they run,
# built in a build folder of this tree. Source it from bash after setting $top.

# shellcheck source=../tools/lib/packages.sh
. "$top/tools/lib/packages.sh"

# bench_build BUILD_DIR TARGET...: installs what is missing and builds the targets in
# BUILD_DIR with the benchmarks switched on, and kelmo-replay, from which the window helpers
# read where the screen's parts lie. A new folder gets a Release build without the tests; an
# existing one keeps its settings.
bench_build() {
    local build=$1 settings=() log
    shift
    pkg_install cmake g++ make libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libbenchmark-dev \
        xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev openbox
    [ -f "$build/CMakeCache.txt" ] || settings=(-DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release)
    log=$(mktemp "${TMPDIR:-/tmp}/kelmo-bench-build.XXXXXX")
    if ! { cmake -S "$top" -B "$build" -DKELMO_BENCH=ON "${settings[@]}" &&
        cmake --build "$build" -j2 --target kelmo-replay "$@"; } >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        pkg_die "the build in $build failed"
    fi
    rm -f "$log"
}

# ticks_of PID: the CPU a process has used, utime + stime in clock ticks.
ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# client_size WINDOW: the window's size as WxH.
client_size() { xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'; }
