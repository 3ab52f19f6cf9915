#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/) over the instrumented decoders and runs each for a
# bounded time; fails on any finding (a crash, a sanitizer report, a hang, a memory blow-up).
#
#   tools/fuzz/run.sh [SECONDS_PER_TARGET [TARGET...]]
#
# Default 60 seconds a target, every target: fuzz_image_libpng, fuzz_image_stb,
# fuzz_pad_line, fuzz_replay. Work goes to build-fuzz/ (KELMO_FUZZ_BUILD): the corpora grown so far in
# corpus/TARGET (kept between runs), inputs that failed in findings/TARGET/, each run's
# output in logs/TARGET.log. A summary line a target gives executions a second and coverage.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_image_libpng fuzz_image_stb fuzz_pad_line fuzz_replay)
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a positive number" >&2; exit 2; }
build=${KELMO_FUZZ_BUILD:-$repo/build-fuzz}
export KELMO_FUZZ_BUILD=$build

deps=$("$here/build-deps.sh")
echo "fuzz: building the targets" >&2
mkdir -p "$build/logs"
CC=clang CXX=clang++ cmake -S "$repo/tests/fuzz" -B "$build/targets" -DKELMO_FUZZ_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=None >"$build/logs/configure.log" 2>&1 || { cat "$build/logs/configure.log" >&2; exit 1; }
cmake --build "$build/targets" -j "${KELMO_JOBS:-2}" >"$build/logs/build.log" 2>&1 ||
    { tail -n 40 "$build/logs/build.log" >&2; exit 1; }

# Limits from the game's goals for one image file: no more than 32 MB more memory (the
# image target checks what a decode holds at once itself; any single allocation past
# 32 MB is a finding here too), no more than 0.5 s of start-up (a run past 2 s, with the
# instrumentation's slowdown of about four times, is a hang). The RSS limit catches memory
# that piles up across runs: the fuzzer with its sanitizers and corpus takes about
# 70-120 MB of its own.
limits=(-malloc_limit_mb=32 -rss_limit_mb=256 -timeout=2)
# A small quarantine, so the RSS limit sees memory held, not memory freed and parked.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:quarantine_size_mb=16"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for target in "${targets[@]}"; do
    case $target in
    # The decoders complain on stderr about every broken file: a line a run, gigabytes in
    # an hour. The fuzzer's own reports still show; run the target on a saved input to see
    # what the decoders said about it.
    fuzz_image_*) seeds=("$repo/tests/fuzz/seeds/image" "$repo/Bitmap") max_len=65536 quiet=-close_fd_mask=2 ;;
    fuzz_pad_line) seeds=("$repo/tests/fuzz/seeds/pad_line") max_len=4096 quiet= ;;
    fuzz_replay) seeds=("$repo/tests/fuzz/seeds/replay") max_len=8192 quiet= ;;
    *) echo "fuzz: unknown target $target" >&2; exit 2 ;;
    esac
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    mkdir -p "$corpus" "$findings"
    echo "fuzz: $target for $seconds s" >&2
    status=0
    "$build/targets/$target" "${limits[@]}" -max_len=$max_len -max_total_time="$seconds" $quiet \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" \
        >"$build/logs/$target.log" 2>&1 || status=$?
    # The last status line: "#RUNS DONE cov: N ft: N corp: N/Nb ... exec/s: N rss: NMb".
    summary=$(grep -E '^#[0-9]+' "$build/logs/$target.log" | tail -n 1 || true)
    runs=$(awk '/^stat::number_of_executed_units:/ { v = $2 } END { print v }' "$build/logs/$target.log")
    rate=$(awk '/^stat::average_exec_per_sec:/ { v = $2 } END { print v }' "$build/logs/$target.log")
    cov=$(sed -nE 's/.* cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 edges, \2 features, \3 inputs in the corpus/p' <<<"$summary")
    rss=$(sed -nE 's/.* rss: ([0-9]+Mb).*/\1/p' <<<"$summary")
    if [[ $status -ne 0 ]]; then
        failed=1
        echo "fuzz: $target: FINDING (exit $status); input and log:" >&2
        ls "$findings" >&2
        grep -E -A30 'ERROR|SUMMARY|==[0-9]+==|deadly signal|timeout|out-of-memory|malloc\(' \
            "$build/logs/$target.log" | head -n 60 >&2
    fi
    echo "fuzz: $target: ${runs:-?} runs, ${rate:-?} exec/s, ${cov:-no coverage line}, rss ${rss:-?}"
done
exit $failed
