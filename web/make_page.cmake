cmake_minimum_required(VERSION 3.20)
# Forms vek.html from web/page.html: its style, its script, and the worker
# (the compiled module and web/worker.js) go inside, so that the page is one
# file that needs nothing else.
#   cmake -DSOURCE_DIR=... -DMODULE=vek_web.js -DPAGE=vek.html -DVERSION=...
#         -P make_page.cmake
file(READ ${SOURCE_DIR}/web/page.html page)
file(READ ${SOURCE_DIR}/web/page.css style)
file(READ ${SOURCE_DIR}/web/page.js script)
file(READ ${MODULE} module)
file(READ ${SOURCE_DIR}/web/worker.js worker)
set(worker "${module}\n${worker}")
foreach(part style script worker)
  # A text inside a script or style element must not close it.
  if("${${part}}" MATCHES "</(script|style)|<!--")
    message(FATAL_ERROR "the page's ${part} holds a closing tag: ${CMAKE_MATCH_0}")
  endif()
endforeach()
# Placeholders are replaced one at a time, the largest part last, so that
# no part's own text is taken for a placeholder.
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@STYLE@" "${style}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
string(REPLACE "@WORKER@" "${worker}" page "${page}")
file(WRITE ${PAGE} "${page}")
