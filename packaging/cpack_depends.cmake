# Run by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE): the Debian package's
# Depends, from the shared libraries that the built programs need. The fourteen installed tools
# are copies of two executables, so the four built programs (CV_DEB_BINARIES) stand for all that
# the package ships, and dpkg-shlibdeps need not read the same binaries fourteen times over.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

find_program(CV_SHLIBDEPS dpkg-shlibdeps)
if(NOT CV_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to build the package")
endif()
set(work "${CPACK_PACKAGE_DIRECTORY}/_shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "Source: ${CPACK_PACKAGE_NAME}\n")
execute_process(COMMAND "${CV_SHLIBDEPS}" -O ${CV_DEB_BINARIES}
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
# Programs linked with everything inside (CV_RUNTIME_LINK=static) load no library: no Depends.
if(output MATCHES "shlibs:Depends=([^\n]+)")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()
file(REMOVE_RECURSE "${work}")
