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
# The Content-Security-Policy lets the page run its own script and no
# other: the script element's text, byte for byte, named by its SHA-256
# digest in base64.
string(FIND "${page}" "<script>" open)
string(FIND "${page}" "</script>" close REVERSE)
if(open LESS 0 OR close LESS open)
  message(FATAL_ERROR "the page has no script element of its own")
endif()
math(EXPR from "${open} + 8")
math(EXPR length "${close} - ${from}")
string(SUBSTRING "${page}" ${from} ${length} text)
string(SHA256 digest "${text}")
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
set(base64 "")
# 32 bytes: ten groups of three bytes, four characters each, then two
# bytes, which give three characters and "=".
foreach(at RANGE 0 60 6)
  string(SUBSTRING "${digest}000000" ${at} 6 group)
  math(EXPR bits "0x${group}")
  foreach(shift 18 12 6 0)
    math(EXPR index "(${bits} >> ${shift}) & 63")
    string(SUBSTRING "${alphabet}" ${index} 1 char)
    string(APPEND base64 "${char}")
  endforeach()
endforeach()
string(SUBSTRING "${base64}" 0 43 base64)
string(REPLACE "@SCRIPT_HASH@" "sha256-${base64}=" page "${page}")
string(REPLACE "@WORKER@" "${worker}" page "${page}")
file(WRITE ${PAGE} "${page}")
