#!/bin/sh
# Checks that the pieces depend on one another one way only:
#  - the project's own includes, folder by folder, form no cycle, and each folder includes only
#    what it may (the hosts: host.h, the system interface and the raster's layout, the system
#    twins also the executable's header of the real host they implement parts of; the executable:
#    the program, the comparison and that one header of the real host; the runtime: the host
#    interface; the benchmarks: the program, the test host and fresh_state/, nothing of tests/).
#    An include names a project header whichever its brackets: "..." is looked up beside the
#    including file, then from the top; <...> from the top, where it is also reported, since
#    project headers are included with quotes;
#  - every include names its header: one through a macro (#include SOME_NAME) would hide from
#    these checks what it takes;
#  - headers from outside the project: everywhere the C++ standard library's (<cmath>, no C or
#    system forms such as <math.h>) and the compiler's processor intrinsics (<*intrin.h>,
#    <arm_neon.h>); SDL's in platform/real/, whose files are the same on every system; anything
#    of the system (POSIX, Win32, Xlib, Emscripten's) only in the twins of platform/posix/,
#    platform/windows/ and platform/web/, below the one interface of platform/system.h; and the libraries of a few layers: libpng and nlohmann-json in app/ (it
#    writes the saved screen and the JSON record), GoogleTest in tests/, Google Benchmark in
#    bench/, nlohmann-json in compare/ (it reads the records back), and in tests/host/ and
#    tests/windows/ whatever they need to drive the real program from outside (processes,
#    consoles, pseudo-terminals, X servers, libpng: they stand where a user would);
#  - the CMake targets form no cycle (cmake --graphviz), and the core libraries (runtime,
#    display, benchmark) link nothing but one another: no SDL2, no system library; the
#    comparison (compare/) includes and links nothing of the program or the hosts, only the
#    statistics (statistics/, which include and link nothing but the standard library) and
#    nlohmann-json.
# The files are those git tracks, or those found outside a checkout (scripts/source-files.sh); in
# a checkout, a source or header that git does not track yet (and does not ignore) is refused,
# since these checks and the formatting check would pass it over unseen.
# Prints what breaks a rule and fails; prints nothing when all hold.
set -e
cd "$(dirname "$0")/.."
status=0
files=$(sh scripts/source-files.sh)

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    untracked=$(git ls-files --others --exclude-standard '*.cpp' '*.h')
    for file in $untracked; do
        echo "$file is not tracked by git: add it (git add) or remove it, so that the checks see it"
        status=1
    done
fi

# An include through a macro: "#include NAME" with no quotes or brackets.
macro_includes=$(echo "$files" | while read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' \
        "$file" | while read -r name; do
        echo "$file includes through the macro $name: name the header itself"
    done
done)
if [ -n "$macro_includes" ]; then echo "$macro_includes"; status=1; fi

# "file bracket included" for every include, bracket being " or <.
includes=$(echo "$files" | while read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"]\)\([^>"]*\)[>"].*/\1 \2/p' \
        "$file" | while read -r bracket included; do
        echo "$file $bracket $included"
    done
done)

is_project_file() {
    echo "$files" | grep -qxF "$1"
}

# "folder project-header" for every include of a project header; "file <header>" for those
# from outside. Both written to files, read below.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "$includes" | while read -r file bracket included; do
    [ -n "$file" ] || continue
    folder=$(dirname "$file")
    if [ "$bracket" = '"' ] && is_project_file "$folder/$included"; then
        echo "$folder $folder/$included" >>"$work/edges"
    elif is_project_file "$included"; then
        echo "$folder $included" >>"$work/edges"
        if [ "$bracket" = '<' ]; then
            echo "$file includes the project's $included as <$included>: use quotes"
        fi
    elif [ "$bracket" = '"' ]; then
        echo "$file includes \"$included\", which is not in the project"
    else
        echo "$file $included" >>"$work/outside"
    fi
done >"$work/wrong"
touch "$work/edges" "$work/outside"
if [ -s "$work/wrong" ]; then cat "$work/wrong"; status=1; fi

# The folder graph: no folder reaches back to one that includes it.
if ! awk '{ dir = $2; sub("/[^/]*$", "", dir); if (dir != $1) print $1, dir }' "$work/edges" |
        sort -u | tsort >/dev/null 2>"$work/loop"; then
    echo "folder includes form a cycle:"; cat "$work/loop"; status=1
fi

# What each lower folder may include of the project.
allowed() {
    case "$1" in
    runtime) echo "runtime/ platform/host.h" ;;
    display) echo "display/ runtime/ platform/host.h platform/raster_layout.h" ;;
    benchmark) echo "benchmark/ display/ runtime/" ;;
    platform) echo "platform/" ;;
    statistics) echo "statistics/" ;;
    compare) echo "compare/ statistics/" ;;
    app) echo "app/ compare/ statistics/ benchmark/ display/ runtime/ platform/host.h platform/raster_layout.h platform/real/app_host.h platform/web/web_host.h" ;;
    platform/real) echo "platform/real/ platform/host.h platform/system.h platform/raster_layout.h" ;;
    platform/test) echo "platform/test/ platform/host.h platform/system.h" ;;
    platform/posix | platform/windows | platform/none)
        echo "$1/ platform/system.h platform/host.h platform/real/app_host.h" ;;
    platform/web) echo "platform/web/ platform/system.h platform/host.h platform/raster_layout.h" ;;
    fresh_state) echo "fresh_state/ benchmark/ display/ runtime/ platform/test/" ;;
    bench) echo "bench/ fresh_state/ benchmark/ display/ runtime/ platform/test/ statistics/" ;;
    *) echo "any" ;;
    esac
}
while read -r folder included; do
    ok=0
    for prefix in $(allowed "$folder"); do
        case "$included" in "$prefix"*) ok=1 ;; esac
        [ "$prefix" = any ] && ok=1
    done
    if [ "$ok" -eq 0 ]; then echo "$folder may not include $included"; status=1; fi
done <"$work/edges"

# What each folder may include from outside the project, beyond the standard library's headers
# (names without a dot or a slash) and the processor intrinsics.
allowed_outside() {
    case "$1" in
    platform/posix | platform/windows | platform/web) echo "any" ;;
    platform/real) echo "SDL2/" ;;
    app) echo "png.h nlohmann/" ;;
    compare) echo "nlohmann/" ;;
    tests/host | tests/windows) echo "any" ;;
    tests | tests/compare | tests/statistics) echo "gtest/ gmock/" ;;
    bench) echo "benchmark/" ;;
    *) echo "" ;;
    esac
}
while read -r file included; do
    case "$included" in */* | *.*) ;; *) continue ;; esac
    case "$included" in *intrin.h | arm_neon.h | arm_acle.h) continue ;; esac
    ok=0
    for prefix in $(allowed_outside "$(dirname "$file")"); do
        case "$included" in "$prefix"*) ok=1 ;; esac
        [ "$prefix" = any ] && ok=1
    done
    if [ "$ok" -eq 0 ]; then
        case "$file" in
        platform/*) where="platform/posix/, platform/windows/ and platform/web/" ;;
        *) where="platform/" ;;
        esac
        echo "$file may not include <$included>: system and library headers belong in $where"
        status=1
    fi
done <"$work/outside"

# The targets: the edges of CMake's dependency graph, sorted topologically; what the core
# libraries reach.
cmake -S . -B "$work/tree" -DZEMBLOR_BENCHMARKS=ON --graphviz="$work/targets.dot" >/dev/null
sed -n 's/^ *"\(node[0-9]*\)" -> "\(node[0-9]*\)".*/\1 \2/p' "$work/targets.dot" >"$work/links"
if ! tsort <"$work/links" >/dev/null 2>"$work/loop"; then
    echo "the CMake targets form a cycle:"; cat "$work/loop"; status=1
fi
# Fails when a target of `$1` reaches, directly or through another, a target whose name does not
# match the pattern `$2`; `$3` says why.
reaches_only() {
    awk -v from=" $1 " -v allowed="$2" -v why="$3" '
    /^ *"node[0-9]*" \[ label = / {
        id = $1; gsub("\"", "", id); name = $0
        sub(/.*label = "/, "", name); sub(/".*/, "", name); label[id] = name }
    / -> / { from_id = $1; to = $3; gsub("\"", "", from_id); gsub("\"", "", to)
        if (from_id != to) { links[from_id] = links[from_id] " " to } }
    END {
        failed = 0
        for (id in label) {
            if (index(from, " " label[id] " ") == 0) continue
            delete seen; stack[1] = id; depth = 1
            while (depth > 0) {
                at = stack[depth--]; m = split(links[at], next_ids, " ")
                for (j = 1; j <= m; ++j) if (!(next_ids[j] in seen)) {
                    seen[next_ids[j]] = 1; stack[++depth] = next_ids[j] }
            }
            for (reached in seen) if (label[reached] !~ allowed) {
                print label[id] " may not link " label[reached] ": " why
                failed = 1 }
        }
        exit failed
    }' "$work/targets.dot"
}
reaches_only "zemblor_runtime zemblor_display zemblor_benchmark" \
    '^(zemblor_runtime|zemblor_display|zemblor_benchmark)$' \
    "the core libraries link only one another" || status=1
reaches_only zemblor_statistics '^$' "the statistics stand alone: standard C++ only" || status=1
reaches_only zemblor_compare '^(nlohmann|zemblor_statistics$)' \
    "the comparison links only the statistics and nlohmann-json" || status=1
exit $status
