#!/bin/sh
# Installs what is missing, checks the layout of the sources, then builds and runs the whole
# test suite three times: optimised with warnings as errors (every test, the real program under
# Xvfb included); with AddressSanitizer and UndefinedBehaviorSanitizer (the tests on the test
# host); and with ThreadSanitizer (the tests of the real window and terminal, whose two threads
# share the raster).
set -e
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
jobs=$(nproc)

# Every source follows .clang-format.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEMBLOR_WERROR=ON -DZEMBLOR_BENCHMARKS=ON \
    >/dev/null
cmake --build build/release --parallel "$jobs"
ctest --test-dir build/release --output-on-failure --parallel "$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBLOR_WERROR=ON \
    -DZEMBLOR_SANITIZE=ON -DZEMBLOR_SDL_HOST=OFF -DZEMBLOR_BENCHMARKS=OFF >/dev/null
cmake --build build/sanitize --parallel "$jobs"
ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"

cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBLOR_WERROR=ON \
    -DZEMBLOR_TSAN=ON -DZEMBLOR_BENCHMARKS=OFF >/dev/null
cmake --build build/tsan --parallel "$jobs" --target zemblor_host_tests
ctest --test-dir build/tsan -L host --output-on-failure --parallel "$jobs"
