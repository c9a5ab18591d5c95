#!/bin/sh
# Builds the libraries the Windows program and its tests link, which Debian has no MinGW packages
# of: SDL2, libpng, GoogleTest and nlohmann-json (its headers alone), from Debian's own source
# packages, with the MinGW toolchain, as static libraries (nothing to copy beside the programs).
# zlib comes from libz-mingw-w64-dev.
# Usage: windows-libraries.sh FOLDER. The libraries go to FOLDER/install; a folder that holds
# them already is used as it is.
set -e
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
cache=$(cd "$1" && pwd)
if [ -f "$cache/install/complete" ]; then
    echo "MinGW libraries: reusing $cache/install"
    exit 0
fi
toolchain="$top/cmake/toolchains/mingw-w64-x86_64.cmake"
. "$top/scripts/install-missing.sh"
default_jobs
jobs=$CMAKE_BUILD_PARALLEL_LEVEL
rm -rf "$cache/source" "$cache/work" "$cache/install"
mkdir -p "$cache/source" "$cache/work" "$cache/install"

cd "$cache/source"
# The newest version the archive lists, else an older one: a mirror may not hold every file yet.
fetch() {
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -r -V); do
        apt-get source --download-only "$1=$version" >/dev/null 2>&1 && return 0
    done
    echo "cannot fetch the source package $1" >&2
    exit 1
}
fetch libsdl2
fetch libpng1.6
fetch nlohmann-json3
# Unpacked with Debian's patches applied, as Debian builds them.
dpkg-source --no-check -x libsdl2_*.dsc sdl2 >/dev/null
dpkg-source --no-check -x libpng1.6_*.dsc libpng >/dev/null
dpkg-source --no-check -x nlohmann-json3_*.dsc nlohmann-json >/dev/null

build() {
    name=$1
    shift
    echo "MinGW libraries: $name"
    cmake -S "$1" -B "$cache/work/$name" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEMBLOR_WINDOWS_LIBRARIES="$cache/install" \
        -DCMAKE_INSTALL_PREFIX="$cache/install" "$@" >"$cache/work/$name.log" 2>&1 ||
        { cat "$cache/work/$name.log"; exit 1; }
    cmake --build "$cache/work/$name" -j "$jobs" >>"$cache/work/$name.log" 2>&1 &&
        cmake --install "$cache/work/$name" >>"$cache/work/$name.log" 2>&1 ||
        { tail -50 "$cache/work/$name.log"; exit 1; }
}

build sdl2 "$cache/source/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
build libpng "$cache/source/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
build nlohmann-json "$cache/source/nlohmann-json" -DJSON_BuildTests=OFF
# Their licences, for the Windows package: the program links them all in.
mkdir -p "$cache/install/licenses"
cp "$cache/source/sdl2/LICENSE.txt" "$cache/install/licenses/SDL2.txt"
cp "$cache/source/libpng/LICENSE" "$cache/install/licenses/libpng.txt"
touch "$cache/install/complete"
