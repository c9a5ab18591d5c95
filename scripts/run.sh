#!/bin/sh
# Installs what is missing, builds the optimised program and runs the benchmark.
set -e
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEMBLOR_BENCHMARKS=OFF >/dev/null
cmake --build build/release --parallel --target morvel7
exec build/release/morvel7
