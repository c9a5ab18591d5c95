#!/bin/sh
# The real program in its window under Xvfb against the whole run on the test host, five runs
# each, taken alternately; prints every result and the two medians. The window's result is the
# line the program prints with --print-result; --no-wait ends it without a key.
# Usage: bench/windowed_vs_harness.sh [build directory]   (default build/release)
set -e
build=${1:-build/release}
windowed=""
harness=""
for run in 1 2 3 4 5; do
    # 1024x768 opens the window at factor 1.
    w=$(xvfb-run -a -s '-screen 0 1024x768x24' "$build/morvel7" --no-wait --print-result </dev/null |
        sed -n 's/^Result: *//p')
    [ -n "$w" ] || { echo "run $run: no windowed result" >&2; exit 1; }
    h=$("$build/bench/full_run" 1 | sed -n 's/^run 1: timed interval \([0-9.]*\) s.*/\1/p')
    echo "run $run: windowed $w s, harness $h s"
    windowed="$windowed $w"
    harness="$harness $h"
done
median() { printf '%s\n' $1 | sort -g | sed -n 3p; }
mw=$(median "$windowed")
mh=$(median "$harness")
echo "median windowed $mw s, median harness $mh s"
awk -v w="$mw" -v h="$mh" 'BEGIN { printf "windowed / harness %.3f\n", w / h }'
