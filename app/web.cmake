# The page, morvel7.html at the top of the build directory: one self-contained file that runs the
# program in a browser (platform/web/). The module is built as a worker's script with the
# WebAssembly in it (SINGLE_FILE), then put into the page with the page's own markup, style and
# script (platform/web/page/assemble.cmake).
set(page_folder ${PROJECT_SOURCE_DIR}/platform/web/page)
add_executable(morvel7_module web_main.cpp web_record.cpp web_compare.cpp)
target_link_libraries(morvel7_module PRIVATE zemblor_series zemblor_benchmark zemblor_compare
                      zemblor_web_host nlohmann_json::nlohmann_json)
# The page's own parts are no part of the run: their divisions are left as WebAssembly does them,
# with no handler of the runtime's to call (which would also bring them into the waits' ASYNCIFY,
# below).
if(ZEMBLOR_CHECKED_DIVISION)
  set_source_files_properties(web_record.cpp web_compare.cpp PROPERTIES
    COMPILE_OPTIONS "-fno-sanitize=integer-divide-by-zero;-fno-sanitize=float-divide-by-zero")
endif()
set_source_files_properties(web_record.cpp PROPERTIES COMPILE_DEFINITIONS
  "ZEMBLOR_VERSION=\"${PROJECT_VERSION}\";ZEMBLOR_BUILD_TYPE=\"${CMAKE_BUILD_TYPE}\"")
# The functions the worker calls (app/web_main.cpp, app/web_compare.cpp, platform/web/keyboard.cpp)
# are kept by name here, so that the executable's sources need no header of Emscripten's.
# The key waits yield to the worker's event loop: ASYNCIFY saves the frames of every function on
# their way and restores them when a key comes. It cannot cross a frame that catches an
# exception, so only the calls that lead to a wait are followed (not every call through a
# pointer: the program calls its entry so, and the real waits' path is added by name), and the
# run that catches RunHandedBack is left out (app/web_main.cpp).
target_link_options(morvel7_module PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createMorvel7 -sSINGLE_FILE=1 -sENVIRONMENT=worker
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1
  "-sASYNCIFY_ADD=['*host_run*','*program_start*','*web_run*']"
  "-sASYNCIFY_REMOVE=['*handed_back_run*']"
  -sEXPORTED_RUNTIME_METHODS=ccall,allocateUTF8 -sEXPORTED_FUNCTIONS=_malloc,_free,_web_run,_web_key_event,_web_compare_begin,_web_compare_add,_web_compare_end
  -sINITIAL_MEMORY=33554432)
set(page ${CMAKE_BINARY_DIR}/morvel7.html)
set(page_sources ${page_folder}/page.html ${page_folder}/page.css ${page_folder}/page.js
                 ${page_folder}/worker.js ${page_folder}/assemble.cmake)
add_custom_command(OUTPUT ${page}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_folder} -DMODULE_JS=$<TARGET_FILE:morvel7_module>
          -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page} -P ${page_folder}/assemble.cmake
  DEPENDS morvel7_module ${page_sources}
  COMMENT "Making the page morvel7.html")
add_custom_target(page ALL DEPENDS ${page})
