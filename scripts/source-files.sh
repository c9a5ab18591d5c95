#!/bin/sh
# Prints the project's C++ sources and headers, one a line, relative to the top: the files git
# tracks, or, outside a git checkout of the project (an unpacked archive), every one found but
# those in build trees. Fails when it finds none, so that no check passes without looking.
set -e
cd "$(dirname "$0")/.."
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    files=$(git ls-files '*.cpp' '*.h')
else
    files=$(find . \( -path ./.git -o -path './build*' -o -path ./out \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
if [ -z "$files" ]; then
    echo "no C++ source found in $(pwd)" >&2
    exit 1
fi
echo "$files"
