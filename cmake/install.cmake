# What an install holds, and the two packages made from it: a Debian
# package on Linux, a zip of one folder from the Windows build.

# The page, vek.html, which the manual pages and VEK.TXT name: made by an
# emscripten build of the project in a sub-build (build/page) when emcmake is
# found, or given as a file that such a build made. A build without it makes
# the programs all the same, but its install and its packages stop with a
# message instead of shipping documents that name a missing file. The
# option VEK_PAGE, which says which, stands with the others in
# CMakeLists.txt.
find_program(EMCMAKE emcmake)
set(page_file)
set(page_missing)
if(VEK_PAGE STREQUAL "AUTO" OR VEK_PAGE STREQUAL "")
  if(EMCMAKE)
    # Debian's emscripten finds its node modules in /usr/share/nodejs, which
    # a node other than Debian's does not search.
    set(node_path /usr/share/nodejs)
    if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
      string(APPEND node_path ":$ENV{NODE_PATH}")
    endif()
    set(page_dir ${CMAKE_BINARY_DIR}/page)
    set(page_file ${page_dir}/vek.html)
    include(ExternalProject)
    # Built every time, so that the sub-build sees each change of the
    # sources; it rebuilds only what changed.
    ExternalProject_Add(page
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${page_dir}
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${node_path}
                        ${EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                        -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
                        -DVEK_WERROR=${VEK_WERROR}
      BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${node_path}
                    ${CMAKE_COMMAND} --build <BINARY_DIR> --target page
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${page_file})
  else()
    string(CONCAT page_missing "emscripten's emcmake was not found when the build was configured. "
                        "Install emscripten (on Debian, the package emscripten) and configure "
                        "the build again")
    message(STATUS "emscripten not found: the page vek.html is not made, and an "
                   "install or package of this build stops (install emscripten for it)")
  endif()
elseif(VEK_PAGE STREQUAL "OFF")
  string(CONCAT page_missing "the build was configured with -DVEK_PAGE=OFF. Configure it again "
                      "with -DVEK_PAGE=AUTO, emscripten installed")
elseif(IS_ABSOLUTE "${VEK_PAGE}")
  set(page_file ${VEK_PAGE})
else()
  message(FATAL_ERROR "VEK_PAGE must be AUTO, OFF or an absolute path: ${VEK_PAGE}")
endif()
if(page_missing)
  # The first install rule, so that nothing is installed.
  install(CODE "message(FATAL_ERROR \"vek.html, the page that the manual pages and VEK.TXT name, \"
                \"was not made: ${page_missing}, or give -DVEK_PAGE=/abs/path/to/vek.html \"
                \"of an emscripten build (README, 'vek in a browser').\")")
endif()

if(WIN32)
  # One folder: the two programs, the guide and the license with DOS line
  # ends, and the example, nothing of the Unix tree.
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
  string(REPLACE "\n" "\r\n" license "${license}")
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.TXT "${license}")
  # The guide's Unix lines name the documentation where the Debian package
  # puts it.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/VEK.TXT
                     COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/VEK.TXT
                             -DPAGE=${CMAKE_BINARY_DIR}/VEK.TXT
                             -DVERSION=${PROJECT_VERSION}
                             -DDOCDIR=/usr/share/doc/vek -DDOS=ON
                             -P ${CMAKE_SOURCE_DIR}/cmake/form_page.cmake
                     DEPENDS ${CMAKE_SOURCE_DIR}/VEK.TXT
                             ${CMAKE_SOURCE_DIR}/cmake/form_page.cmake VERBATIM)
  add_custom_target(guide ALL DEPENDS ${CMAKE_BINARY_DIR}/VEK.TXT)
  install(TARGETS vek vekcheck RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/VEK.TXT ${CMAKE_BINARY_DIR}/LICENSE.TXT
          DESTINATION .)
  install(FILES examples/count4.rpt DESTINATION examples)
  install(FILES examples/expected/count4.vek examples/expected/count4.pld
          DESTINATION examples/expected)
  if(page_file)
    install(FILES ${page_file} DESTINATION . RENAME vek.html)
  endif()

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vek-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vek)

# The changelogs go in compressed, as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(gz_files)
foreach(pair "CHANGELOG.md;changelog.gz"
             "packaging/changelog.Debian;changelog.Debian.gz")
  list(GET pair 0 src)
  list(GET pair 1 gz)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gz/${gz}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
                     COMMAND ${GZIP} -9n -c ${CMAKE_SOURCE_DIR}/${src} > ${CMAKE_BINARY_DIR}/gz/${gz}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${src} VERBATIM)
  list(APPEND gz_files ${CMAKE_BINARY_DIR}/gz/${gz})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${gz_files})

# The manual pages of the build tree (man -l build/man/vek.1), formed for the
# configured prefix. The install forms them again for the prefix that it
# installs to, which "cmake --install --prefix" may change.
set(pages vek.1 vekcheck.1)
set(built_pages)
foreach(page IN LISTS pages)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}
                     COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/man/${page}
                             -DPAGE=${CMAKE_BINARY_DIR}/man/${page}
                             -DVERSION=${PROJECT_VERSION}
                             -DDOCDIR=${CMAKE_INSTALL_PREFIX}/${docdir}
                             -P ${CMAKE_SOURCE_DIR}/cmake/form_page.cmake
                     DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
                             ${CMAKE_SOURCE_DIR}/cmake/form_page.cmake VERBATIM)
  list(APPEND built_pages ${CMAKE_BINARY_DIR}/man/${page})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${built_pages})

install(TARGETS vek vekcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and CPack's) also drops the
# compilers' .comment section, as Debian's own builds do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program vek vekcheck)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
# The manual pages and the guide name the documentation's folder under the
# prefix that the install goes to.
install(CODE "
  foreach(page ${pages})
    execute_process(COMMAND \"${CMAKE_COMMAND}\"
                            -DSOURCE=${CMAKE_SOURCE_DIR}/man/\${page}
                            -DPAGE=${CMAKE_BINARY_DIR}/installed-man/\${page}
                            -DVERSION=${PROJECT_VERSION}
                            \"-DDOCDIR=\${CMAKE_INSTALL_PREFIX}/${docdir}\"
                            -DGZIP=${GZIP}
                            -P ${CMAKE_SOURCE_DIR}/cmake/form_page.cmake
                    COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
         TYPE FILE FILES ${CMAKE_BINARY_DIR}/installed-man/\${page}.gz)
  endforeach()
  execute_process(COMMAND \"${CMAKE_COMMAND}\"
                          -DSOURCE=${CMAKE_SOURCE_DIR}/VEK.TXT
                          -DPAGE=${CMAKE_BINARY_DIR}/installed-doc/VEK.TXT
                          -DVERSION=${PROJECT_VERSION}
                          \"-DDOCDIR=\${CMAKE_INSTALL_PREFIX}/${docdir}\"
                          -DDOS=ON
                          -P ${CMAKE_SOURCE_DIR}/cmake/form_page.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${docdir}\"
       TYPE FILE FILES ${CMAKE_BINARY_DIR}/installed-doc/VEK.TXT)")
install(FILES README.md packaging/copyright
              ${CMAKE_BINARY_DIR}/gz/changelog.gz
              ${CMAKE_BINARY_DIR}/gz/changelog.Debian.gz
        DESTINATION ${docdir})
install(FILES examples/count4.rpt DESTINATION ${docdir}/examples)
if(page_file)
  install(FILES ${page_file} DESTINATION ${docdir} RENAME vek.html)
endif()
install(FILES examples/expected/count4.vek examples/expected/count4.pld
        DESTINATION ${docdir}/examples/expected)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VENDOR "vek developers")
set(CPACK_PACKAGE_CONTACT "vek developers <maintainers@vek.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert Intel iFX700 compiler reports into Dornel KORDA design files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "vek copies the design section of a PLDshell report (NAME.rpt) into
NAME.vek and rewrites it line by line into NAME.pld, a design file for the
Dornel KORDA EPLD translator. vekcheck tells, line by line, what the
conversion will get wrong and what is left to finish by hand.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
