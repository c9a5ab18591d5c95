#!/bin/sh
# Installs what is missing, builds the optimised program and runs the benchmark with the
# arguments given (scripts/run.sh --headless --runs=5).
set -e
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel --target morvel7
exec build/release/morvel7 "$@"
