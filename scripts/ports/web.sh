#!/bin/sh
# The WebAssembly stage: builds Zemblor's core, the test host and the tests with Debian's
# Emscripten and runs the tests under node (the web workflow preset, cmake/presets/web.json).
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
