# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS), before it copies them
# out: rebuilds each with dpkg-deb, which takes the content cpack staged but writes the archive
# the same way whoever builds it. cpack gives the archive members the mode of its temporary
# files, which follows the builder's umask, so two builds of one commit would differ.
#
# The debug symbols package that cpack makes beside the main one also needs its control part
# mended: its md5sums list the paths of cpack's staging folder (they match no installed file and
# differ from one build folder to the next), its .debug files are executable, and it lacks the
# copyright and changelog. The rebuilt one lists its own files, gives the .debug files mode
# 0644, and shares the main package's documentation folder through a link, as Debian's own
# debug symbols packages do (it depends on that exact version of the main package).
#
# dpkg-deb takes its time stamps from SOURCE_DATE_EPOCH, which the project config file set.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

find_program(CV_DPKG_DEB dpkg-deb REQUIRED)

function(cv_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed: ${errors}")
  endif()
endfunction()

# Gives every folder under ROOT mode 0755, whatever the umask they were made under.
function(cv_normalise_folders root)
  file(GLOB_RECURSE folders LIST_DIRECTORIES true "${root}/*")
  foreach(folder IN LISTS folders ITEMS "${root}")
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endfunction()

# The debug symbols package: its documentation link and a true list of its files.
function(cv_mend_debug_symbols work)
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
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.d?deb$")
    continue()
  endif()
  set(work "${package}.rebuild")
  file(REMOVE_RECURSE "${work}")
  cv_run("${CV_DPKG_DEB}" --raw-extract "${package}" "${work}")
  if(package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    cv_mend_debug_symbols("${work}")
  endif()
  cv_normalise_folders("${work}")
  cv_run("${CV_DPKG_DEB}" --root-owner-group --build "${work}" "${package}")
  file(REMOVE_RECURSE "${work}")
endforeach()
