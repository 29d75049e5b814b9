# The time stamp of a reproducible build (SOURCE_DATE_EPOCH, seconds since 1970): the one the
# environment sets, if any (a distribution's build sets its own); else the committer time of the
# source's last commit; else, for a source that is no git checkout of its own (an unpacked
# archive), the date of the changelog's newest entry.
#
# Included (by cpack's project config file):
#   cv_source_date_epoch(SOURCE-DIR CHANGELOG EPOCH-VAR ORIGIN-VAR)
#   cv_set_source_date_epoch(SOURCE-DIR CHANGELOG)   sets it in the environment
# As a script, it prints "<seconds> <origin>":
#   cmake -DSOURCE_DIR=... -DCHANGELOG=... -P source_date_epoch.cmake

function(cv_source_date_epoch source_dir changelog epoch_var origin_var)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${epoch_var} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    set(${origin_var} "environment" PARENT_SCOPE)
    return()
  endif()

  # Only a checkout whose top is the source folder itself: a source unpacked somewhere inside
  # another repository must not take that repository's last commit.
  find_program(CV_GIT git)
  if(CV_GIT)
    execute_process(COMMAND "${CV_GIT}" -C "${source_dir}" rev-parse --show-toplevel
      RESULT_VARIABLE result OUTPUT_VARIABLE top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0)
      file(REAL_PATH "${source_dir}" source_real)
      file(REAL_PATH "${top}" top_real)
    endif()
    if(result EQUAL 0 AND source_real STREQUAL top_real)
      execute_process(COMMAND "${CV_GIT}" -C "${source_dir}" log -1 --format=%ct
        RESULT_VARIABLE result OUTPUT_VARIABLE commit_time ERROR_QUIET
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(${epoch_var} "${commit_time}" PARENT_SCOPE)
        set(${origin_var} "last commit" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()

  find_program(CV_PARSECHANGELOG dpkg-parsechangelog)
  if(NOT CV_PARSECHANGELOG)
    message(FATAL_ERROR "dpkg-parsechangelog (Debian package dpkg-dev) is needed for the package's time stamp")
  endif()
  execute_process(COMMAND "${CV_PARSECHANGELOG}" -l "${changelog}" -S Timestamp
    RESULT_VARIABLE result OUTPUT_VARIABLE stamp ERROR_VARIABLE errors
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT stamp MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date in ${changelog}: ${errors}")
  endif()
  set(${epoch_var} "${stamp}" PARENT_SCOPE)
  set(${origin_var} "changelog" PARENT_SCOPE)
endfunction()

function(cv_set_source_date_epoch source_dir changelog)
  cv_source_date_epoch("${source_dir}" "${changelog}" epoch origin)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  message(STATUS "SOURCE_DATE_EPOCH=${epoch} (${origin})")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cv_source_date_epoch("${SOURCE_DIR}" "${CHANGELOG}" epoch origin)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${epoch} ${origin}")
endif()
