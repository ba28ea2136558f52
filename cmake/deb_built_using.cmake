# Run by cpack once it has written the packages (CPACK_POST_BUILD_SCRIPTS): adds the Built-Using
# field, which CPack's Debian generator cannot write, to the .deb's control file, and builds the
# .deb again from the same files with dpkg-deb.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$" OR NOT CPACK_GRIMSPIRE_BUILT_USING)
    continue()
  endif()
  if(NOT CPACK_GRIMSPIRE_DPKG_DEB)
    message(FATAL_ERROR "dpkg-deb (Debian package dpkg) is needed to write ${package}'s "
      "Built-Using field")
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/built-using-tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${CPACK_GRIMSPIRE_DPKG_DEB} --raw-extract ${package} ${tree}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${package}")
  endif()
  file(READ ${tree}/DEBIAN/control control)
  string(REPLACE "\nDescription: " "\nBuilt-Using: ${CPACK_GRIMSPIRE_BUILT_USING}\nDescription: "
    control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}")
  # Owned by root as CPack packed it; the times are clamped to SOURCE_DATE_EPOCH.
  execute_process(COMMAND ${CPACK_GRIMSPIRE_DPKG_DEB} --root-owner-group -Zgzip --build ${tree}
    ${package} RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not build ${package} again")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
