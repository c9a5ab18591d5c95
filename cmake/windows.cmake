# The Windows build, cross-compiled with MinGW-w64 and run here under Wine.

# Static libraries only, the C++ runtime's included, so that neither the program nor the tests
# need a DLL beside them.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_link_options(-static)

# The program at the top of the installed folder and of the package, as Windows programs are.
set(CMAKE_INSTALL_BINDIR .)

# The libraries come from scripts/ports/windows-libraries.sh (scripts/ports/windows.sh runs it
# first): the `windows` preset cannot build without them, and says so at once.
if(DEFINED ZEMBLOR_WINDOWS_LIBRARIES AND NOT EXISTS ${ZEMBLOR_WINDOWS_LIBRARIES}/complete)
  message(FATAL_ERROR "The MinGW libraries are not built in ${ZEMBLOR_WINDOWS_LIBRARIES}: run "
                      "sh scripts/ports/windows-libraries.sh build/windows-libraries first "
                      "(sh scripts/ports/windows.sh does)")
endif()

if(CMAKE_CROSSCOMPILING)
  # The tests run under Wine in a prefix of the build tree's own, made here once, so that the
  # test discovery at build time and the tests run in parallel never race to set it up. A build
  # without tests (scripts/ports/windows.sh --package) runs nothing under Wine.
  set(ZEMBLOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${ZEMBLOR_WINE_PREFIX} WINEDEBUG=-all wine)
  if(ZEMBLOR_TESTS AND NOT EXISTS ${ZEMBLOR_WINE_PREFIX}/system.reg)
    message(STATUS "Setting up the Wine prefix ${ZEMBLOR_WINE_PREFIX}")
    execute_process(COMMAND env WINEPREFIX=${ZEMBLOR_WINE_PREFIX} WINEDEBUG=-all wineboot -i
                    RESULT_VARIABLE wineboot_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT wineboot_status EQUAL 0)
      message(FATAL_ERROR "wineboot could not set up ${ZEMBLOR_WINE_PREFIX}")
    endif()
  endif()
endif()
