#!/bin/sh
# The clang stage: clang with libc++, the toolchain of macOS and the BSDs, with warnings as errors.
# Builds GoogleTest from Debian's sources with libc++ (once, into the build tree), then the
# program, the core tests and the tests of the real host (under Xvfb), and runs them all. The
# benchmarks are left out: Google Benchmark would have to be built with libc++ too.
set -e
cd "$(dirname "$0")/../.."
sh scripts/setup-debian.sh
packages="clang libc++-dev libc++abi-dev googletest"
missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    as_root=""
    [ "$(id -u)" -eq 0 ] || as_root="sudo"
    echo "Installing:$missing"
    $as_root apt-get -o DPkg::Lock::Timeout=900 update -q
    DEBIAN_FRONTEND=noninteractive $as_root apt-get -o DPkg::Lock::Timeout=900 install -y -q \
        --no-install-recommends $missing
fi
# As many jobs as the machine has cores, unless the caller chose.
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
cmake --workflow --preset clang
