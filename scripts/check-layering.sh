#!/bin/sh
# Checks that the pieces depend on one another one way only:
#  - the project's own includes, folder by folder, form no cycle, and each folder includes only
#    what it may (the hosts: host.h and the raster's layout; the runtime: the host interface);
#  - the CMake targets form no cycle (cmake --graphviz).
# Prints what breaks a rule and fails; prints nothing when all hold.
set -e
cd "$(dirname "$0")/.."
status=0

# "folder included-file" for every project include; platform's two hosts count as folders.
edges=$(git ls-files '*.cpp' '*.h' | while read -r file; do
    folder=$(dirname "$file")
    sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
        echo "$folder $included"
    done
done)

# The folder graph: no folder reaches back to one that includes it.
if ! echo "$edges" | awk '{ n = split($2, part, "/"); dir = part[1];
        for (i = 2; i < n; ++i) dir = dir "/" part[i];
        if (dir != $1) print $1, dir }' | sort -u | tsort >/dev/null 2>/tmp/layering.$$; then
    echo "folder includes form a cycle:"; cat /tmp/layering.$$; status=1
fi
rm -f /tmp/layering.$$

# What each lower folder may include.
allowed() {
    case "$1" in
    runtime) echo "runtime/ platform/host.h" ;;
    display) echo "display/ runtime/ platform/host.h" ;;
    benchmark) echo "benchmark/ display/ runtime/" ;;
    platform) echo "platform/" ;;
    app) echo "app/ benchmark/ display/ runtime/ platform/host.h platform/real/command_line.h platform/real/run_settings.h platform/real/output_file.h platform/real/clock_stamps.h platform/real/system_info.h" ;;
    platform/real) echo "platform/real/ platform/host.h platform/local_time.h display/raster_layout.h" ;;
    platform/test) echo "platform/test/ platform/host.h platform/local_time.h" ;;
    platform/windows) echo "platform/windows/ platform/real/ platform/host.h platform/local_time.h display/raster_layout.h" ;;
    *) echo "any" ;;
    esac
}
echo "$edges" | while read -r folder included; do
    [ -n "$folder" ] || continue
    ok=0
    for prefix in $(allowed "$folder"); do
        case "$included" in "$prefix"*) ok=1 ;; esac
        [ "$prefix" = any ] && ok=1
    done
    if [ "$ok" -eq 0 ]; then echo "$folder may not include $included"; exit 1; fi
done || status=1

# The targets: the edges of CMake's dependency graph, sorted topologically.
work=$(mktemp -d)
cmake -S . -B "$work" -DZEMBLOR_BENCHMARKS=ON --graphviz="$work/targets.dot" >/dev/null
if ! sed -n 's/^ *"\(node[0-9]*\)" -> "\(node[0-9]*\)".*/\1 \2/p' "$work/targets.dot" |
        tsort >/dev/null 2>"$work/loop"; then
    echo "the CMake targets form a cycle:"; cat "$work/loop"; status=1
fi
rm -rf "$work"
exit $status
