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
set(worker "function morvel7_worker_source() {\n${module}\n${driver}\n}")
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
