# Sets SOURCE_DATE_EPOCH, the time that every entry of a package or archive gets, to the time of
# the last commit of GRIMSPIRE_SOURCE_DIR, asking GRIMSPIRE_GIT, so that the same commit packs to
# the same bytes; a packager's SOURCE_DATE_EPOCH (Debian's is its changelog's date) wins. Read by
# cpack (cmake/cpack_project.cmake) and by the dist target's script, when they run, so that a
# commit since configuring counts.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(GRIMSPIRE_GIT)
    execute_process(COMMAND ${GRIMSPIRE_GIT} -C ${GRIMSPIRE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "Not a git checkout and SOURCE_DATE_EPOCH is not set: the packages' entries "
      "get the time of packing, and two packings differ.")
  endif()
endif()
