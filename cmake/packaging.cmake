# `cpack` makes grimspire-inspect-X.Y.Z-linux-ARCH.tar.gz and grimspire-inspect_X.Y.Z_ARCH.deb of
# the installed tree, ARCH being Debian's name for the machine the program is built for.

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
  "else. Two demo save files are included, the second the first played on.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ DEB)

# Debian's names for the machines whose processor is named otherwise; the rest are the same. CPack
# would name this machine, whichever the program is built for.
set(grimspire_debian_architectures x86_64=amd64 aarch64=arm64 ppc64le=ppc64el i686=i386)
string(TOLOWER ${CMAKE_SYSTEM_PROCESSOR} grimspire_architecture)
foreach(pair IN LISTS grimspire_debian_architectures)
  if(pair MATCHES "^${grimspire_architecture}=(.+)$")
    set(grimspire_architecture ${CMAKE_MATCH_1})
  endif()
endforeach()
if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${grimspire_architecture})
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${grimspire_architecture})

# The .tar.gz is unpacked by hand, so it carries a plain-text README for its folder and the
# LICENSE at its top, beside bin/ and share/; cmake/archive_top.cmake puts them there for that
# generator alone, since the .deb installs under /usr and has its copyright in its doc folder.
if(NOT WIN32)
  set(GRIMSPIRE_README_ARCHITECTURE ${grimspire_architecture})
  if(GRIMSPIRE_STATIC)
    set(GRIMSPIRE_README_LINKING "\nThe program is linked statically and needs no library.\n")
  else()
    set(GRIMSPIRE_README_LINKING "")
  endif()
  configure_file(cmake/readme/linux.txt.in ${CMAKE_BINARY_DIR}/archive-top/README @ONLY)
  configure_file(LICENSE ${CMAKE_BINARY_DIR}/archive-top/LICENSE COPYONLY)
  set(CPACK_GRIMSPIRE_ARCHIVE_TOP ${CMAKE_BINARY_DIR}/archive-top/README
    ${CMAKE_BINARY_DIR}/archive-top/LICENSE)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/archive_top.cmake)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(GRIMSPIRE_STATIC)
  # The program is linked statically, the C library included: the package depends on nothing.
  # CPack has no way to say "none" and reports an empty list at every build;
  # cmake/cpack_project.cmake quiets that one report.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_GRIMSPIRE_NO_DEPENDS ON)
else()
  # The dependencies are those of the binary as linked, found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The statically linked program carries the C library, the C++ library and GCC's runtime in it.
# Debian's Built-Using field names the source packages and versions of those it was built with,
# so that a fix to one of them shows which packages to build again: found here from the archives
# the compiler links (a cross compiler's, for a cross build, which Debian's cross packages hold),
# and written into the .deb's control file by cmake/deb_built_using.cmake.
if(GRIMSPIRE_STATIC)
  find_program(DPKG_QUERY_PROGRAM dpkg-query)
  set(built_using "")
  foreach(archive libc.a libstdc++.a libgcc_eh.a libgcc.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${path}" path)
    set(source "")
    if(DPKG_QUERY_PROGRAM AND EXISTS "${path}")
      execute_process(COMMAND ${DPKG_QUERY_PROGRAM} --search ${path}
        OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      string(REGEX REPLACE "[:,].*" "" owner "${owner}")
      if(owner)
        execute_process(COMMAND ${DPKG_QUERY_PROGRAM} --show
          "--showformat=\${source:Package} (= \${source:Version})" ${owner}
          OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endif()
    if(source)
      list(APPEND built_using "${source}")
    else()
      message(STATUS "No Debian package holds ${archive} (${path}): the .deb's Built-Using "
        "field leaves it out")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES built_using)
  list(JOIN built_using ", " CPACK_GRIMSPIRE_BUILT_USING)
  message(STATUS "Built-Using: ${CPACK_GRIMSPIRE_BUILT_USING}")
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_built_using.cmake)
  find_program(DPKG_DEB_PROGRAM dpkg-deb)
  set(CPACK_GRIMSPIRE_DPKG_DEB "${DPKG_DEB_PROGRAM}")
endif()

include(CPack)
