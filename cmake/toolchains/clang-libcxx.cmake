# clang with LLVM's C++ library, libc++, the toolchain of macOS and the BSDs, on this Linux
# machine. C++ libraries built against GNU's library do not link with code built against libc++:
# GoogleTest is built from its sources with this toolchain (ZEMBLOR_BUILD_GTEST, see
# cmake/gtest-from-source.cmake). C libraries (SDL2, libpng, X11) are the system's.
find_program(ZEMBLOR_CLANG NAMES clang clang-14 REQUIRED)
find_program(ZEMBLOR_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER "${ZEMBLOR_CLANG}")
set(CMAKE_CXX_COMPILER "${ZEMBLOR_CLANGXX}")
# C++ links take the compile flags too.
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
