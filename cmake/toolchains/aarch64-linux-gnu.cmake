# Cross-building for arm64 Linux on Debian: the aarch64-linux-gnu cross compiler and the arm64
# multiarch development packages; the test programs run under user-mode QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# find_package looks in the multiarch folders (/usr/lib/aarch64-linux-gnu and the like).
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
# Tools such as Xvfb and xdotool are the build machine's own.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Test discovery and the tests themselves run the arm64 programs through it; the arm64 loader
# is installed under /lib, so it needs no prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# cpack -G DEB would name the build machine's architecture otherwise.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
