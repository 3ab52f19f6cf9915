#!/bin/bash
# Measures the game's pacing at the title under a private Xvfb: frame rate, spread of the
# frame times and CPU use. Not a test: it reports and asserts nothing.
# Usage: measure_pacing.sh KELMO WINDOW_HELPER [SECONDS]
#   (WINDOW_HELPER is built beside the window tests: build/tests/window/window_helper)
set -u
kelmo=$1
helper=$2
seconds=${3:-10}
here=$(dirname "$0")
# shellcheck source=../tools/lib/window.sh
. "$here/../tools/lib/window.sh"

ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_xvfb
start_game "$(dirname "$kelmo")" KELMO_FRAME_LOG="$work/frames.log"
find_window "$game_pid"
wait_for "the title" title_shown
# Past the vsync measurement and the first frames' warm-up.
sleep 2
hz=$(getconf CLK_TCK)
game_before=$(ticks_of "$game_pid")
xvfb_before=$(ticks_of "$xvfb_pid")
from=$("$helper" clock)
sleep "$seconds"
to=$("$helper" clock)
game_after=$(ticks_of "$game_pid")
xvfb_after=$(ticks_of "$xvfb_pid")
xdotool key Escape
wait_exit "$game_pid" || fail "the game did not exit 0"

echo "kelmo at the title under Xvfb, ${seconds} s measured"
grep '^# pacing' "$work/frames.log" | sed 's/^# /  /'
# frame_times COLUMN TITLE: statistics of the intervals between the frames' times in the
# log's column (1: the frame's end, where the pacer asked for the present or skipped it;
# 2: the present returned, or the frame ended unpresented). Every frame has a line.
frame_times() {
    awk -v from="$from" -v to="$to" -v column="$1" -v title="$2" '
        /^# frequency/ { frequency = $3 }
        /^#/ { next }
        $1 >= from && $1 <= to { t[n++] = $column; if ($3 != "0") presents++ }
        END {
            for (i = 1; i < n; i++) {
                d[i] = (t[i] - t[i - 1]) * 1000 / frequency
                sum += d[i]; square += d[i] * d[i]
            }
            m = n - 1
            mean = sum / m
            # Insertion sort: a few hundred values.
            for (i = 2; i <= m; i++) { v = d[i]; j = i - 1; while (j >= 1 && d[j] > v) { d[j + 1] = d[j]; j-- } d[j + 1] = v }
            for (i = 1; i <= m; i++) if (d[i] < mean - 1 || d[i] > mean + 1) off++
            printf "  %s: %d frames, %.3f a second, %.2f presents a second\n", title, m, 1000 / mean,
                presents * frequency / (t[n - 1] - t[0])
            printf "    mean %.3f ms, standard deviation %.3f ms, more than 1 ms off the mean: %d\n",
                mean, sqrt(square / m - mean * mean), off + 0
            printf "    min %.3f, 1%% %.3f, median %.3f, 99%% %.3f, max %.3f ms\n",
                d[1], d[int(m * 0.01) + 1], d[int(m / 2) + 1], d[int(m * 0.99)], d[m]
        }' "$work/frames.log"
}
frame_times 1 "frame ended (the pacer's own timing)"
frame_times 2 "present returned, or the frame ended (what reaches the display)"
awk -v g=$((game_after - game_before)) -v x=$((xvfb_after - xvfb_before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "  CPU: kelmo %.1f %% of a core, Xvfb %.1f %%\n", 100 * g / hz / s, 100 * x / hz / s }'
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
