#!/bin/sh
# Another build against the Linux x86-64 build (build/release), on one core: the drawing load
# alone (bench/load_alone draw_circle) and the whole run (morvel7 --headless --print-elapsed), in
# pairs, the other build and the Linux one in turn, the order swapped every pair so that neither
# always runs first. Both figures are the ones the programs measure themselves, so the start of
# Wine or QEMU (about a second a process) is not in them. Prints every pair, the medians and the
# median of the ratios pair by pair (other / Linux), which holds when the machine's speed drifts.
#
# Usage: bench/build_vs_linux.sh [build directory] [pairs] [core] [other core]
#        (defaults build/windows, 7, 3, 4). Each build needs its benchmarks: build/release from
#        `cmake --workflow --preset release`, build/windows from `sh scripts/ports/windows.sh`,
#        build/arm64 from `sh scripts/ports/arm64.sh`, or any other build of the tree.
# A Windows build runs under Wine, whose server and services, started before the first pair,
# wait on the other core; a build cross-built for another processor under the emulator its tests
# use.
set -e
cd "$(dirname "$0")/.."
other_build=${1:-build/windows}
pairs=${2:-7}
core=${3:-3}
other=${4:-4}
linux=build/release

if [ -f "$other_build/morvel7.exe" ]; then
    run="wine"
    exe=.exe
    WINEPREFIX="$PWD/$other_build/wine-prefix"
    WINEDEBUG=-all
    export WINEPREFIX WINEDEBUG
else
    run=""
    exe=""
    if [ -f "$other_build/CMakeCache.txt" ]; then
        run=$(sed -n 's/^ZEMBLOR_EMULATOR_PATH:[A-Z]*=//p' "$other_build/CMakeCache.txt")
    fi
fi
for program in "$linux/morvel7" "$linux/bench/load_alone" "$other_build/morvel7$exe" \
    "$other_build/bench/load_alone$exe"; do
    [ -f "$program" ] || { echo "missing $program: build it first (see the usage)" >&2; exit 2; }
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
if [ "$run" = wine ]; then
    # Already running for this prefix: that one serves. Neither it nor the services keep this
    # script's output open, which a pipe after it would wait on.
    taskset -c "$other" wineserver -p >/dev/null 2>&1 || true
    # The first program started also starts Wine's services, which stay and take the cores it
    # had: this one, on the other core.
    taskset -c "$other" wine "$other_build/morvel7.exe" --help >/dev/null 2>&1
    trap 'rm -f "$results"; wineserver -k 2>/dev/null || true' EXIT
fi

# A program pinned to `core`: of the Linux build, or of the other, through Wine or the emulator
# where it needs one.
on_core() {
    taskset -c "$core" "$@"
}
other_on_core() {
    if [ -n "$run" ]; then taskset -c "$core" "$run" "$@"; else taskset -c "$core" "$@"; fi
}
# The load's seconds, or the whole run's (its elapsed line), of one process: `load on_core
# PROGRAM`.
load() {
    "$1" "$2" draw_circle | sed -n 's/^draw_circle: \([0-9.]*\) s.*/\1/p'
}
whole() {
    "$1" "$2" --headless --print-elapsed | sed -n 's/^Elapsed: \([0-9.]*\) s.*/\1/p'
}
# Runs `what` (load or whole) of both builds, in the order the pair's number gives; prints
# "other linux".
pair() {
    if [ $(($2 % 2)) -eq 1 ]; then
        o=$($1 other_on_core "$other_build/$3$exe")
        l=$($1 on_core "$linux/$3")
    else
        l=$($1 on_core "$linux/$3")
        o=$($1 other_on_core "$other_build/$3$exe")
    fi
    echo "$o $l"
}

echo "$other_build${run:+ (through $run)} against $linux, on core $core"
n=1
while [ "$n" -le "$pairs" ]; do
    # shellcheck disable=SC2046 # four numbers, one word each
    set -- $(pair load "$n" bench/load_alone) $(pair whole "$n" morvel7)
    if [ $# -ne 4 ]; then
        echo "pair $n: a program printed no figure" >&2
        exit 1
    fi
    echo "$1 $2 $3 $4" >>"$results"
    awk -v n="$n" -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN {
        printf "pair %d: load %.4f s against %.4f s, ratio %.3f; " \
               "whole run %.4f s against %.4f s, ratio %.3f\n", n, a, b, a / b, c, d, c / d
    }'
    n=$((n + 1))
done
# The medians of each column and of the ratios pair by pair.
awk '
function median(v, count,    i, j, t) {
    for (i = 2; i <= count; ++i)
        for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
}
{ lo[NR] = $1; ll[NR] = $2; lr[NR] = $1 / $2; wo[NR] = $3; wl[NR] = $4; wr[NR] = $3 / $4 }
END {
    printf "load alone: medians %.4f s against %.4f s; median of the ratios %.3f\n",
           median(lo, NR), median(ll, NR), median(lr, NR)
    printf "whole run:  medians %.4f s against %.4f s; median of the ratios %.3f\n",
           median(wo, NR), median(wl, NR), median(wr, NR)
}' "$results"
