# Read by cpack before it writes the package (CPACK_PROJECT_CONFIG_FILE): the time that every
# file, archive member and header of the package carries, so that the same tree packs to the
# same bytes. A SOURCE_DATE_EPOCH given by the caller is kept; without one, the time of the
# tree's last commit, and where there is no git history, the release date of the changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TOVRA_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _tovra_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _tovra_git ERROR_QUIET)
  if(NOT _tovra_git STREQUAL "0" OR NOT _tovra_epoch MATCHES "^[0-9]+$")
    set(_tovra_epoch ${CPACK_TOVRA_RELEASE_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${_tovra_epoch})
endif()
