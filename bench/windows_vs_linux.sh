#!/bin/sh
# The Windows build under Wine against the Linux build, on one core: the drawing load alone
# (bench/load_alone draw_circle) and the whole run (morvel7 --headless --print-elapsed), in
# pairs, Windows and Linux in turn, the order swapped every pair so that neither always runs
# first. Both figures are the ones the programs measure themselves, so Wine's start-up (about a
# second a process) is not in them. Prints every pair, the medians and the median of the ratios
# pair by pair (Windows / Linux), which holds when the machine's speed drifts.
#
# Usage: bench/windows_vs_linux.sh [pairs] [core] [other core]
#        (defaults 7, 3, 4). Needs build/release (cmake --workflow --preset release) and
#        build/windows (sh scripts/ports/windows.sh), both with their benchmarks.
# Wine's server, started once before the first pair, waits on the other core.
set -e
cd "$(dirname "$0")/.."
pairs=${1:-7}
core=${2:-3}
other=${3:-4}
linux=build/release
windows=build/windows
for program in "$linux/morvel7" "$linux/bench/load_alone" "$windows/morvel7.exe" \
    "$windows/bench/load_alone.exe"; do
    [ -f "$program" ] || { echo "missing $program: build it first (see the usage)" >&2; exit 2; }
done
WINEPREFIX="$PWD/$windows/wine-prefix"
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
# Already running for this prefix: that one serves.
taskset -c "$other" wineserver -p 2>/dev/null || true

# The load's seconds, or the whole run's (its elapsed line), of one process pinned to `core`.
load() {
    taskset -c "$core" "$@" draw_circle | sed -n 's/^draw_circle: \([0-9.]*\) s.*/\1/p'
}
whole() {
    taskset -c "$core" "$@" --headless --print-elapsed | sed -n 's/^Elapsed: \([0-9.]*\) s.*/\1/p'
}
# Runs `what` (load or whole) of both builds, in the order the pair's number gives; prints
# "windows linux".
pair() {
    if [ $(($2 % 2)) -eq 1 ]; then
        w=$($1 wine "$windows/$3")
        l=$($1 "$linux/$4")
    else
        l=$($1 "$linux/$4")
        w=$($1 wine "$windows/$3")
    fi
    [ -n "$w" ] && [ -n "$l" ] || { echo "pair $2: no figure from $1" >&2; exit 1; }
    echo "$w $l"
}

results=$(mktemp)
trap 'rm -f "$results"; wineserver -k 2>/dev/null || true' EXIT
n=1
while [ "$n" -le "$pairs" ]; do
    set -- $(pair load "$n" bench/load_alone.exe bench/load_alone) \
        $(pair whole "$n" morvel7.exe morvel7)
    echo "$1 $2 $3 $4" >>"$results"
    awk -v n="$n" -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN {
        printf "pair %d: load windows %.4f s, linux %.4f s, ratio %.3f; " \
               "whole run windows %.4f s, linux %.4f s, ratio %.3f\n", n, a, b, a / b, c, d, c / d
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
{ lw[NR] = $1; ll[NR] = $2; lr[NR] = $1 / $2; ww[NR] = $3; wl[NR] = $4; wr[NR] = $3 / $4 }
END {
    printf "load alone: median windows %.4f s, linux %.4f s; median ratio windows / linux %.3f\n",
           median(lw, NR), median(ll, NR), median(lr, NR)
    printf "whole run:  median windows %.4f s, linux %.4f s; median ratio windows / linux %.3f\n",
           median(ww, NR), median(wl, NR), median(wr, NR)
}' "$results"
