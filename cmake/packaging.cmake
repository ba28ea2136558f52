# `cpack` makes grimspire-inspect-X.Y.Z-Linux.tar.gz and a .deb of the installed tree.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The grimspire-inspect developers")
set(CPACK_PACKAGE_CONTACT ${GRIMSPIRE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read-only console inspector for Grimspire save files")
# Debian shows the description as it stands, so its lines are broken here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "grimspire-inspect reads a copy of the save RAM of the game Grimspire and shows,\n"
  "through numbered text menus, the stats, equipment, DSS cards, inventory and\n"
  "relics of each of its eight save slots, and whether a slot's checksum still\n"
  "matches. It only ever reads: nothing is written to the save file or anywhere\n"
  "else. A demo save file is included.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(GRIMSPIRE_STATIC)
  # The program is linked statically, the C library included: the package depends on nothing.
  # CPack has no way to say "none" and reports an empty list at every build; the settings file
  # below quiets that one report.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_settings.cmake)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
    "# Written by cmake/packaging.cmake.\n"
    "if(CPACK_GENERATOR STREQUAL \"DEB\")\n"
    "  set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)\n"
    "endif()\n")
else()
  # The dependencies are those of the binary as linked, found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
