#!/bin/sh
# The real program in its window under Xvfb against the whole run on the test host, five runs
# each, taken alternately; prints every result and the two medians. The window's result is the
# line the program prints with --print-result; --no-wait ends it without a key.
#
# The program's drawing thread and the harness run pinned to one core (`core`), so that both
# draw on the same core; the program's main (window) thread, the X server, the screenshots and
# xvfb-run run on the cores `others`.
# Usage: bench/windowed_vs_harness.sh [build directory] [core] [others]
#        (defaults build/release, 3, 4-6; `others` as the kernel writes a list, e.g. 4-6 or 4,6)
set -e
build=${1:-build/release}
core=${2:-3}
others=${3:-4-6}
# The script's own polling and the tools it starts stay off the drawing core too.
taskset -p -c "$others" $$ >/dev/null

# The cores a thread may run on, as the kernel writes them (e.g. 4-6).
allowed() {
    while read -r key value; do
        [ "$key" = "Cpus_allowed_list:" ] && echo "$value"
    done 2>/dev/null <"$1/status"
}

# Runs the program in its window under a server of its own on `others` and moves the thread that
# draws (named "drawing") to `core` as soon as it exists (it starts before the window and any
# thread of the window's libraries); prints the result. Threads the libraries start later, some of which choose all
# cores for themselves, are kept on `others` for as long as the run lasts.
windowed_run() {
    out=$(mktemp)
    # 1024x768 opens the window at factor 1.
    taskset -c "$others" xvfb-run -a -s '-screen 0 1024x768x24' "$build/morvel7" --no-wait \
        --print-result </dev/null >"$out" &
    runner=$!
    drawing=""
    while kill -0 "$runner" 2>/dev/null; do
        for program in $(pgrep -f "^$build/morvel7 --no-wait" 2>/dev/null); do
            for task in /proc/"$program"/task/*; do
                tid=${task##*/}
                [ "$tid" != "$program" ] || continue
                if [ -z "$drawing" ] && [ "$(cat "$task/comm" 2>/dev/null)" = drawing ]; then
                    taskset -p -c "$core" "$tid" >/dev/null 2>&1 && drawing=$tid
                elif [ "$tid" != "$drawing" ] && [ "$(allowed "$task")" != "$others" ]; then
                    taskset -p -c "$others" "$tid" >/dev/null 2>&1 || true
                fi
            done
        done
        sleep 0.05
    done
    wait "$runner"
    [ -n "$drawing" ] || echo "the drawing thread was not pinned" >&2
    sed -n 's/^Result: *//p' "$out"
    rm -f "$out"
}

windowed=""
harness=""
for run in 1 2 3 4 5; do
    w=$(windowed_run)
    [ -n "$w" ] || { echo "run $run: no windowed result" >&2; exit 1; }
    h=$(taskset -c "$core" "$build/bench/full_run" 1 |
        sed -n 's/^run 1: timed interval \([0-9.]*\) s.*/\1/p')
    echo "run $run: windowed $w s, harness $h s"
    windowed="$windowed $w"
    harness="$harness $h"
done
median() { printf '%s\n' $1 | sort -g | sed -n 3p; }
mw=$(median "$windowed")
mh=$(median "$harness")
echo "median windowed $mw s, median harness $mh s"
awk -v w="$mw" -v h="$mh" 'BEGIN { printf "windowed / harness %.3f\n", w / h }'
