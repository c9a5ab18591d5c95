# Makes the page, one self-contained HTML file: the page's markup, style and script, and the
# worker's source (the module's script, with the WebAssembly in it, then worker.js) as the body
# of a function whose text the page hands to a Worker. Nothing is fetched from anywhere.
cmake_policy(VERSION 3.25)
# cmake -DPAGE_DIR=... -DMODULE_JS=... -DVERSION=... -DOUTPUT=... -P assemble.cmake
file(READ ${PAGE_DIR}/page.html page)
file(READ ${PAGE_DIR}/page.css style)
file(READ ${PAGE_DIR}/page.js script)
file(READ ${PAGE_DIR}/worker.js driver)
file(READ ${MODULE_JS} module)
# The WebAssembly, which the module's script holds as a data address, is taken out of it and
# handed to the module by the worker (worker.js), which first marks its memory shared where the
# page may share it. The script keeps an empty data address, so that it never fetches one.
set(data_address "data:application/octet-stream;base64,")
string(FIND "${module}" "${data_address}" wasm_at REVERSE)
string(LENGTH "${data_address}" prefix_length)
math(EXPR wasm_at "${wasm_at} + ${prefix_length}")
string(SUBSTRING "${module}" ${wasm_at} -1 rest)
string(FIND "${rest}" "'" wasm_length)
if(wasm_length LESS 1000)
  message(FATAL_ERROR "the module's script holds no WebAssembly as a data address")
endif()
string(SUBSTRING "${rest}" 0 ${wasm_length} wasm)
string(SUBSTRING "${module}" 0 ${wasm_at} head)
string(SUBSTRING "${rest}" ${wasm_length} -1 tail)
set(worker "function morvel7_worker_source() {\nconst morvel7_wasm_base64 = '${wasm}';\n${head}${tail}\n${driver}\n}")
# Inside a <script> element, "</script" and "<!--" would end or change the element.
foreach(part worker script)
  string(TOLOWER "${${part}}" lower)
  foreach(marker "</script" "<!--")
    string(FIND "${lower}" "${marker}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "the ${part} holds '${marker}', which cannot stand in the page")
    endif()
  endforeach()
endforeach()
string(REPLACE "@PAGE_CSS@" "${style}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@WORKER_SOURCE@" "${worker}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
