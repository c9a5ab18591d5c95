# The real host: an SDL2 window for the graphics screen, the terminal for the text screen, POSIX
# for signals, clock and exit. An object library, so that its host functions and the program's
# start, which call each other, link in any order.
find_package(SDL2 REQUIRED)
find_package(Threads REQUIRED)

add_library(zemblor_real_host OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/posix_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_offset.cpp)
target_link_libraries(zemblor_real_host PUBLIC SDL2::SDL2 Threads::Threads)

# At the top of the build directory, where the scripts and the README run it.
add_executable(morvel7 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(morvel7 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(morvel7 PRIVATE zemblor_real_host zemblor_benchmark zemblor_display
                      zemblor_runtime)
