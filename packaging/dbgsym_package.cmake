# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS): rebuilds the debug
# symbols package that cpack made beside the main one. Its files are right, its control part is
# not: the md5sums list the paths of cpack's staging folder (so they match no installed file and
# differ from one build folder to the next), the .debug files are executable, and it lacks the
# copyright and changelog. The rebuilt package lists its own files, gives the .debug files mode
# 0644, and shares the main package's documentation folder through a link, as Debian's own
# debug symbols packages do (it depends on that exact version of the main package).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

find_program(CV_DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(work "${package}.rebuild")
  file(REMOVE_RECURSE "${work}")
  execute_process(COMMAND "${CV_DPKG_DEB}" --raw-extract "${package}" "${work}"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --raw-extract ${package} failed: ${errors}")
  endif()

  file(STRINGS "${work}/DEBIAN/control" package_line REGEX "^Package: ")
  string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" main_package "${package_line}")
  file(MAKE_DIRECTORY "${work}/usr/share/doc")
  file(CREATE_LINK "${main_package}" "${work}/usr/share/doc/${main_package}-dbgsym" SYMBOLIC)

  # Regular files only: md5sums lists neither folders nor links.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${work}" "${work}/usr/*")
  list(SORT files)
  set(md5sums "")
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${work}/${file}")
      continue()
    endif()
    file(CHMOD "${work}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${work}/${file}" sum)
    string(APPEND md5sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE "${work}/DEBIAN/md5sums" "${md5sums}")
  file(CHMOD "${work}/DEBIAN/md5sums" "${work}/DEBIAN/control"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  # dpkg-deb takes its time stamps from SOURCE_DATE_EPOCH, which the project config file set.
  execute_process(COMMAND "${CV_DPKG_DEB}" --root-owner-group -Zxz --build "${work}" "${package}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --build ${package} failed: ${errors}")
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
