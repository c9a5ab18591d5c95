# The WebAssembly build, with Debian's Emscripten (cmake/presets/web.json): the core, the test
# host and the tests, run here under node; the page is built on it.

# Exceptions as WebAssembly's own: with Emscripten's JavaScript form every call that may throw
# goes through JavaScript. And WebAssembly's 128-bit lanes, for the compiler's own vectorising
# and for the processor forms written for them. In the flags themselves, so that GoogleTest,
# built from its sources, is built with them too (cmake/gtest-from-source.cmake); C++ links take
# the compile flags.
string(APPEND CMAKE_CXX_FLAGS " -fwasm-exceptions -msimd128")
# SSE2's operations, which the compiler makes of WebAssembly's lanes (<emmintrin.h>): the
# processor forms written for them run here too (runtime/processor_forms.h).
add_compile_options(-msse2)
# The memory grows as the tests ask; nothing is fetched or read from the network or the disk
# (Emscripten's ports download their sources, so none is used).
add_link_options(-sALLOW_MEMORY_GROWTH=1)
# A return address is read from the engine's stack trace, as an offset in the module's binary,
# which the offset converter finds (platform/web/code_offset.cpp).
add_link_options(-sUSE_OFFSET_CONVERTER=1)
# An error's place is its call's, so the calls stay as the compiler made them: Binaryen's
# optimiser at the link, from its -O2 on, inlines functions the compiler kept apart (every
# function with one caller, noinline or not) and merges identical ones, which would move a
# place into another function or give two call sites one. Its -O1 does neither; the compiler
# optimised the code already, and the load draws as fast (last after the build type's own).
add_link_options(-O1)
# What the toolchain's C++ library lacks of C++20, in one folder searched before it.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-include)
set(CMAKE_EXECUTABLE_SUFFIX ".js")

# Debian's emcc runs its JavaScript tools with Debian's node modules, which a node from elsewhere
# does not look in; the loader Emscripten 3.1.6 makes stumbles over node 20's fetch.
set(ZEMBLOR_NODE_PATH "/usr/share/nodejs" CACHE PATH "Debian's node modules, which emcc needs")
find_program(ZEMBLOR_NODE node REQUIRED)
set(ZEMBLOR_NODE_OPTIONS "")
execute_process(COMMAND ${ZEMBLOR_NODE} --version OUTPUT_VARIABLE node_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(node_version MATCHES "^v([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 18)
  set(ZEMBLOR_NODE_OPTIONS --no-experimental-fetch)
endif()
# Test discovery and the tests run the programs under node. The programs that run there (the
# tests and the harnesses, not the page) see the machine's files as node does
# (ZEMBLOR_NODE_LINK_OPTIONS, given by tests/ and bench/).
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEMBLOR_NODE} ${ZEMBLOR_NODE_OPTIONS})
set(ZEMBLOR_NODE_LINK_OPTIONS -sNODERAWFS=1)

# nlohmann-json's own include folder is /usr/include, whose glibc headers would shadow
# Emscripten's C library: its headers alone, in a folder of the build's own.
set(ZEMBLOR_JSON_HEADERS /usr/include/nlohmann CACHE PATH "nlohmann-json's headers")
set(json_folder ${CMAKE_BINARY_DIR}/dependencies/json-include)
if(NOT EXISTS ${ZEMBLOR_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "nlohmann-json is not in ${ZEMBLOR_JSON_HEADERS} "
                      "(Debian: apt-get install nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${json_folder})
file(CREATE_LINK ${ZEMBLOR_JSON_HEADERS} ${json_folder}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_folder})
set(nlohmann_json_FOUND TRUE)

# No flag records a floating-point fault here (runtime/arithmetic_faults.h). A division by zero is
# found at the division, as the processor's trap finds it elsewhere: the compiler checks every
# floating divisor it cannot prove non-zero, as it checks the integer ones (ZEMBLOR_CHECKED_DIVISION,
# in the top CMakeLists.txt), and calls the runtime's handler, which tells the fault from the
# dividend and lets the faultless divisions go on. The run's own divisors are constants, with no
# check left in them.
if(ZEMBLOR_CHECKED_DIVISION)
  add_compile_definitions(ZEMBLOR_CHECKED_FLOAT_DIVISION)
  add_compile_options(-fsanitize=float-divide-by-zero -fsanitize-recover=float-divide-by-zero)
endif()
