# Read by cpack before it writes each package (CPACK_PROJECT_CONFIG_FILE).

# Every entry of the archives gets the time of the last commit, so that the same commit packs to
# the same bytes; a packager's SOURCE_DATE_EPOCH (Debian's is its changelog's date) wins. Read
# here rather than when configuring, so that a commit since then counts.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(CPACK_GRIMSPIRE_GIT)
    execute_process(COMMAND ${CPACK_GRIMSPIRE_GIT} -C ${CPACK_GRIMSPIRE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "Not a git checkout and SOURCE_DATE_EPOCH is not set: the packages' entries "
      "get the time of packing, and two packings differ.")
  endif()
endif()

# The static program's package depends on nothing, which CPack's Debian generator reports at
# every build as though something were missing; its other reports are kept.
if(CPACK_GRIMSPIRE_NO_DEPENDS AND CPACK_GENERATOR STREQUAL "DEB")
  set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
endif()
