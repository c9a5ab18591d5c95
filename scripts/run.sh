#!/bin/sh
# Installs what is missing, builds the optimised program and runs the benchmark.
set -e
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel --target morvel7
exec build/release/morvel7
