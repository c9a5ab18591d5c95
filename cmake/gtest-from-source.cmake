# GoogleTest built from its sources (Debian's googletest package, /usr/src/googletest) with this
# build's compiler, flags and standard library, for a toolchain whose C++ library is not the one
# the system's GoogleTest was built with. Built once into the build tree, at configure time, and
# reused while the sources, compiler and flags it was built with stay the same; with as many
# jobs as CMAKE_BUILD_PARALLEL_LEVEL says, as the project is.
set(ZEMBLOR_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
set(gtest_cache "${CMAKE_BINARY_DIR}/dependencies/googletest")
# The sources' version stands in their top CMakeLists.txt.
if(EXISTS "${ZEMBLOR_GTEST_SOURCE}/CMakeLists.txt")
  file(SHA256 "${ZEMBLOR_GTEST_SOURCE}/CMakeLists.txt" gtest_sources)
endif()
set(gtest_built_with
    "${gtest_sources} ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_FLAGS}")
set(gtest_stamp "${gtest_cache}/built-with.txt")
set(gtest_found_built_with "")
if(EXISTS "${gtest_stamp}")
  file(READ "${gtest_stamp}" gtest_found_built_with)
endif()

if(NOT gtest_found_built_with STREQUAL gtest_built_with)
  if(NOT EXISTS "${ZEMBLOR_GTEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest's sources are not in ${ZEMBLOR_GTEST_SOURCE} "
                        "(Debian: apt-get install googletest)")
  endif()
  message(STATUS "Building GoogleTest into ${gtest_cache}")
  file(REMOVE_RECURSE "${gtest_cache}")
  file(MAKE_DIRECTORY "${gtest_cache}")
  set(gtest_arguments
    -S "${ZEMBLOR_GTEST_SOURCE}" -B "${gtest_cache}/build"
    -G "${CMAKE_GENERATOR}"
    "-DCMAKE_INSTALL_PREFIX=${gtest_cache}"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
    -DCMAKE_INSTALL_LIBDIR=lib)
  if(CMAKE_TOOLCHAIN_FILE)
    list(APPEND gtest_arguments "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}")
  endif()
  foreach(step IN ITEMS configure build install)
    if(step STREQUAL configure)
      set(command "${CMAKE_COMMAND}" ${gtest_arguments})
    elseif(step STREQUAL build)
      set(command "${CMAKE_COMMAND}" --build "${gtest_cache}/build")
    else()
      set(command "${CMAKE_COMMAND}" --install "${gtest_cache}/build")
    endif()
    execute_process(COMMAND ${command} OUTPUT_FILE "${gtest_cache}/${step}.log"
                    ERROR_FILE "${gtest_cache}/${step}.log" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "GoogleTest's ${step} failed: see ${gtest_cache}/${step}.log")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${gtest_cache}/build")
  file(WRITE "${gtest_stamp}" "${gtest_built_with}")
else()
  message(STATUS "GoogleTest from ${gtest_cache}, built before")
endif()

# Found before the system's (find_package looks in GTest_DIR first).
set(GTest_DIR "${gtest_cache}/lib/cmake/GTest" CACHE PATH "GoogleTest's package" FORCE)
