# 64-bit Windows from Debian's MinGW-w64 cross compiler, the POSIX thread model (std::thread).
# ZEMBLOR_WINDOWS_LIBRARIES names the folder that scripts/ports/windows-libraries.sh installs
# SDL2, libpng and GoogleTest to.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZEMBLOR_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The try-compile projects need the folder as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEMBLOR_WINDOWS_LIBRARIES)
