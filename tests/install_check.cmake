# Installs the build into a scratch prefix and checks what every package carries beside the
# executable: the copyright file with both licences, and the manual page with the build's
# version and a date in its header.
#   cmake -DBUILD=<build directory> -DVERSION=<version> -DSCRATCH=<directory> -P install_check.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${SCRATCH}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(installed bin/morvel7 share/doc/morvel7/copyright share/man/man1/morvel7.1)
  if(NOT EXISTS ${SCRATCH}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
file(READ ${SCRATCH}/share/doc/morvel7/copyright copyright)
foreach(needed "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
               "License: Expat" "License: BSD-2-Clause" "Frederic Cambus"
               "Redistributions in binary form must reproduce")
  string(FIND "${copyright}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the copyright file lacks: ${needed}")
  endif()
endforeach()
file(STRINGS ${SCRATCH}/share/man/man1/morvel7.1 header LIMIT_COUNT 1)
if(NOT header MATCHES "^\\.TH MORVEL7 1 \"[0-9]+-[0-9]+-[0-9]+\" \"Zemblor ${VERSION}\"")
  message(FATAL_ERROR "the manual page's header: ${header}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
