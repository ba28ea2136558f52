# The dist target (`cmake --workflow --preset dist`): every download, written into
# GRIMSPIRE_DIST_DIR by cmake/dist_build.cmake from this build, the static release program for this
# machine, and from builds of the same source made inside that folder for arm64, for Windows and
# for the web page; each of them ships this build's demo saves.
if(NOT GRIMSPIRE_STATIC OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "The downloads are made from a static release build for this machine, "
    "which the dist preset configures: cmake --workflow --preset dist")
endif()

# What the other builds and the packages' checks need, with the Debian package of each; all
# missing ones are named at once.
set(dist_tools
  aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
  x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
  em++ emscripten
  node nodejs
  lintian lintian
  dpkg-deb dpkg
  python3 python3)
set(missing "")
while(dist_tools)
  list(POP_FRONT dist_tools program package)
  string(MAKE_C_IDENTIFIER "GRIMSPIRE_DIST_${program}" variable)
  find_program(${variable} ${program})
  if(NOT ${variable})
    list(APPEND missing "${program} (Debian package ${package})")
  endif()
endwhile()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "The downloads need what is missing here: ${missing}")
endif()

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DHOST_DIR=${PROJECT_BINARY_DIR}
    -DDIST_DIR=${GRIMSPIRE_DIST_DIR} -DCPACK=${CMAKE_CPACK_COMMAND} -DDPKG_DEB=${GRIMSPIRE_DIST_dpkg_deb}
    -DLINTIAN=${GRIMSPIRE_DIST_lintian} -DPYTHON=${GRIMSPIRE_DIST_python3}
    -DGIT=${GIT_EXECUTABLE} -P ${PROJECT_SOURCE_DIR}/cmake/dist_build.cmake
  COMMENT "Building every download into ${GRIMSPIRE_DIST_DIR}"
  USES_TERMINAL
  VERBATIM)
# cpack builds the rest of this build, and must not find the dist target in it.
add_dependencies(dist grimspire-inspect demo_save compressed_documents)
