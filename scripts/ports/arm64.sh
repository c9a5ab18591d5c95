#!/bin/sh
# The arm64 Linux stage: cross-builds Zemblor with Debian's aarch64 compiler against the arm64
# multiarch development packages and runs the whole test suite under user-mode QEMU (the arm64
# workflow preset, cmake/presets/arm64.json). Installs what is missing first, as root with
# apt-get (through sudo when started by another user). With --package it builds only the Debian
# package, in build/arm64-package with no test or benchmark, and runs nothing under QEMU.
set -e
cd "$(dirname "$0")/../.."
# The build machine's own tools: CMake, and Xvfb, xdotool and the rest that the host tests start.
sh scripts/setup-debian.sh

. scripts/install-missing.sh
packages="crossbuild-essential-arm64 qemu-user-static libsdl2-dev:arm64 libpng-dev:arm64
libx11-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64"
# apt knows the arm64 packages once dpkg takes the architecture and the lists are read again.
update=""
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    as_root=""
    [ "$(id -u)" -eq 0 ] || as_root="sudo"
    $as_root dpkg --add-architecture arm64
    update=--update
fi
# shellcheck disable=SC2086 # one word per package
install_missing $update $packages

default_jobs
if [ "$1" = --package ]; then
    cmake --preset arm64 -B build/arm64-package -DZEMBLOR_TESTS=OFF -DZEMBLOR_BENCHMARKS=OFF
    cmake --build build/arm64-package
    cd build/arm64-package
    cpack -G DEB
    exit
fi
cmake --workflow --preset arm64
