#!/bin/sh
# Builds and tests Zemblor for the other machines people compare, from this Debian 12 x86-64
# machine, one stage each (scripts/ports/): arm64 Linux under user-mode QEMU; clang with libc++
# and warnings as errors, the toolchain of macOS and the BSDs; 64-bit Windows with MinGW-w64,
# tested under Wine; WebAssembly, with the core's tests under node and the page in headless
# Chromium. Each stage installs what it needs first (as root, or through sudo).
set -e
cd "$(dirname "$0")/.."
. scripts/install-missing.sh
default_jobs

for stage in arm64 clang windows web; do
    echo "== $stage"
    start=$(date +%s)
    sh "scripts/ports/$stage.sh"
    echo "== $stage passed in $(($(date +%s) - start)) s"
done
