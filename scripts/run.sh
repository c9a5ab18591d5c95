#!/bin/sh
# Installs what is missing, builds the optimised program (and what `cmake --install` puts in place
# beside it) and runs the benchmark with the arguments given (scripts/run.sh --headless --runs=5),
# in the folder it was called from, so that a relative file name given to the program
# (--export-json=mine.json) means what it means there. What the set-up and the build say goes to
# standard error, so that standard output is the program's alone (--export-json=- | jq).
set -e
top="$(cd "$(dirname "$0")/.." && pwd)"
(
    cd "$top"
    sh scripts/setup-debian.sh
    . scripts/install-missing.sh
    default_jobs
    cmake --preset release >/dev/null
    cmake --build --preset release --target installable
) >&2
exec "$top/build/release/morvel7" "$@"
