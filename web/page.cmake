# The page, built by an emscripten build of the project: the entry point
# over the libraries, compiled to WebAssembly and held in one JavaScript
# file (SINGLE_FILE), which the page's worker runs; then vek.html, the page
# with its style, its script and that worker put inside.
add_executable(vek_web web/vek_web.cpp web/page_data.cpp web/row_store.cpp)
target_link_libraries(vek_web PRIVATE driver vekcheck_run)
target_compile_options(vek_web PRIVATE -fno-exceptions -fno-rtti)
target_link_options(vek_web PRIVATE
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=VekModule
  -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2147483648
  -sEXPORTED_FUNCTIONS=_vek_web_convert,_vek_web_intake,_vek_web_rows,_vek_web_write,_vek_web_forget,_vek_web_files,_vek_web_texts,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ccall -sFILESYSTEM=1)

set(page_parts web/page.html web/page.css web/page.js web/worker.js)
list(TRANSFORM page_parts PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vek.html
                   COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                           -DMODULE=$<TARGET_FILE:vek_web>
                           -DPAGE=${CMAKE_BINARY_DIR}/vek.html
                           -DVERSION=${PROJECT_VERSION}
                           -P ${CMAKE_SOURCE_DIR}/web/make_page.cmake
                   DEPENDS vek_web ${page_parts}
                           ${CMAKE_SOURCE_DIR}/web/make_page.cmake VERBATIM)
add_custom_target(page ALL DEPENDS ${CMAKE_BINARY_DIR}/vek.html)
