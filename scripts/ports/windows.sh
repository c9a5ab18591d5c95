#!/bin/sh
# The Windows stage: morvel7.exe and its tests cross-built with MinGW-w64 and run under Wine
# (the window tests on Xvfb). Installs what is missing first, builds the libraries Debian has no
# MinGW packages of into build/windows-libraries (reused when present), then runs the workflow
# preset `windows` in build/windows. With --package it builds only the ZIP, in
# build/windows-package with no test, and runs nothing under Wine.
set -e
cd "$(dirname "$0")/../.."
. scripts/install-missing.sh

# The tests' driver is a program of this machine (tests/windows/driver/): this machine's compiler,
# GoogleTest, Xlib, libpng and nlohmann-json too.
packages="g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev googletest dpkg-dev cmake
make xvfb xauth xdotool g++ libgtest-dev libx11-dev libpng-dev nlohmann-json3-dev"
# apt-get source needs a source entry for the archive the machine installs from. Where there is
# none, this adds one for the whole machine (the README says so):
# /etc/apt/sources.list.d/zemblor-debian-src.sources, the deb-src twin of debian.sources.
sources=/etc/apt/sources.list.d/debian.sources
update=""
if ! grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/ &&
    [ -f "$sources" ]; then
    echo "Adding the source entry of $sources"
    as_root=""
    [ "$(id -u)" -eq 0 ] || as_root="sudo"
    sed 's/^Types:.*/Types: deb-src/' "$sources" |
        $as_root tee /etc/apt/sources.list.d/zemblor-debian-src.sources >/dev/null
    update=--update
fi
# shellcheck disable=SC2086 # one word per package
install_missing $update $packages
default_jobs

sh scripts/ports/windows-libraries.sh build/windows-libraries
if [ "$1" = --package ]; then
    cmake --preset windows -B build/windows-package -DZEMBLOR_TESTS=OFF
    cmake --build build/windows-package
    cd build/windows-package
    cpack -G ZIP
    exit
fi
# The tests' Wine session outlives them for a while: it ends with the stage, whatever its end.
trap 'WINEPREFIX="$PWD/build/windows/wine-prefix" wineserver -k 2>/dev/null || true' EXIT
cmake --workflow --preset windows
