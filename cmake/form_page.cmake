# Forms a manual page, or the guide VEK.TXT, as it is installed from its
# source: the version and the folder of the documentation take the places
# of @VEK_VERSION@ and @VEK_DOCDIR@; with DOS=ON every line ends in CR LF, as
# the guide's do; with GZIP given, the page is compressed into PAGE.gz as
# Debian wants it. The build runs it for the pages of the build tree and
# the guide of the Windows zip, the install for those of the prefix it
# installs to.
#   cmake -DSOURCE=man/vek.1 -DPAGE=out/vek.1 -DVERSION=0.3.0
#         -DDOCDIR=/usr/share/doc/vek [-DDOS=ON] [-DGZIP=/usr/bin/gzip]
#         -P form_page.cmake
foreach(var SOURCE PAGE VERSION DOCDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "form_page.cmake: ${var} is not given")
  endif()
endforeach()

# A placeholder that nothing fills would vanish from the page unseen.
file(READ "${SOURCE}" text)
string(REGEX MATCHALL "@[A-Za-z_]+@" placeholders "${text}")
foreach(placeholder IN LISTS placeholders)
  if(NOT placeholder MATCHES "^@(VEK_VERSION|VEK_DOCDIR)@$")
    message(FATAL_ERROR "${SOURCE}: no value for ${placeholder}")
  endif()
endforeach()

set(VEK_VERSION "${VERSION}")
set(VEK_DOCDIR "${DOCDIR}")
# The guide keeps its DOS line ends.
if(DOS)
  configure_file("${SOURCE}" "${PAGE}" @ONLY NEWLINE_STYLE CRLF)
else()
  configure_file("${SOURCE}" "${PAGE}" @ONLY NEWLINE_STYLE UNIX)
endif()
if(GZIP)
  execute_process(COMMAND "${GZIP}" -9nf "${PAGE}" COMMAND_ERROR_IS_FATAL ANY)
endif()
