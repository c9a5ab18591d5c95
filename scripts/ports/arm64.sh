#!/bin/sh
# The arm64 Linux stage: cross-builds Zemblor with Debian's aarch64 compiler against the arm64
# multiarch development packages and runs the whole test suite under user-mode QEMU (the arm64
# workflow preset, cmake/presets/arm64.json). Installs what is missing first, as root with
# apt-get (through sudo when started by another user).
set -e
cd "$(dirname "$0")/../.."
# The build machine's own tools: CMake, and Xvfb, xdotool and the rest that the host tests start.
sh scripts/setup-debian.sh

packages="crossbuild-essential-arm64 qemu-user-static libsdl2-dev:arm64 libpng-dev:arm64
libx11-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64"
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
# apt knows the arm64 packages once dpkg takes the architecture and the lists are read again.
update=""
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $as_root dpkg --add-architecture arm64
    update=yes
fi
missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ] || [ -n "$update" ]; then
    echo "Installing:$missing"
    $as_root apt-get -o DPkg::Lock::Timeout=900 update -q
    DEBIAN_FRONTEND=noninteractive $as_root apt-get -o DPkg::Lock::Timeout=900 install -y -q \
        --no-install-recommends $missing
fi

# Run alone, the build and the tests take every core unless told otherwise.
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}" "${CTEST_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
cmake --workflow --preset arm64
