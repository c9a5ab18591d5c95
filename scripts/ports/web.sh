#!/bin/sh
# The WebAssembly stage: builds Zemblor's core, the test host, the tests and the page with
# Debian's Emscripten, runs the tests under node (the web workflow preset,
# cmake/presets/web.json), then drives the page in Debian's Chromium, headless.
# Installs what is missing first, as root with apt-get (through sudo when started by another
# user).
set -e
cd "$(dirname "$0")/../.."
sh scripts/setup-debian.sh
. scripts/install-missing.sh
# emscripten brings binaryen and clang's WebAssembly target; googletest its sources, built here
# with emcc (ZEMBLOR_BUILD_GTEST).
install_missing emscripten nodejs googletest nlohmann-json3-dev
# Debian's emcc runs its tools with Debian's node modules, which a node installed from elsewhere
# does not look in.
NODE_PATH=/usr/share/nodejs
export NODE_PATH
default_jobs
cmake --workflow --preset web

# The page in a real browser: Debian's Chromium, headless, opened on the page's file with the
# network refused, checked against the native program (tests/web/page_test.js), which is built
# here for that alone where the release preset has not built it yet (setup-debian.sh installs
# Chromium).
cmake --preset release >/dev/null
cmake --build --preset release --target morvel7
node tests/web/page_test.js build/web/morvel7.html build/release/morvel7 tests/compare/records
