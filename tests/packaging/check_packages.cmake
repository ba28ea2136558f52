# Packages a build tree with CPack and checks that the .tar.gz and the .deb hold exactly the files
# that `cmake --install` puts in place, the .tar.gz with a plain-text README and the LICENSE at
# its top besides, that those are the files doc/building.md and the manual page promise, and that
# the .deb's changelog describes the packaged version. With STATIC on, for the
# release build's statically linked program, the .deb must also depend on nothing and name the C
# library and the compiler it carries.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DCPACK=... -DDPKG_DEB=... -DDPKG_PARSECHANGELOG=...
#       -DGZIP=... [-DSTATIC=ON] -P check_packages.cmake

include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)
require_variables(BUILD_DIR WORK_DIR CPACK DPKG_DEB DPKG_PARSECHANGELOG GZIP)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail("failed (${result}): ${ARGN}" "${output}")
  endif()
endfunction()

function(files_under root out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(expect_same_files what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    string(REPLACE ";" "\n  " actual_lines "${actual}")
    string(REPLACE ";" "\n  " expected_lines "${expected}")
    fail("${what} holds:\n  ${actual_lines}" "instead of:\n  ${expected_lines}")
  endif()
endfunction()

function(the_one_package pattern out)
  file(GLOB found ${WORK_DIR}/packages/${pattern})
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    fail("expected one package ${pattern}, found: ${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/install)
files_under(${WORK_DIR}/install installed)
# The layout doc/building.md and the manual page describe.
set(promised
  bin/grimspire-inspect
  share/bash-completion/completions/grimspire-inspect
  share/doc/grimspire-inspect/README.md
  share/doc/grimspire-inspect/changelog.gz
  share/doc/grimspire-inspect/copyright
  share/grimspire-inspect/demo-later.sav
  share/grimspire-inspect/demo.sav
  share/grimspire-inspect/grimspire-inspect-diff.schema.json
  share/grimspire-inspect/grimspire-inspect.schema.json
  share/man/man1/grimspire-inspect.1.gz)
if(STATIC)
  # What tells lintian that the static PIE is a program.
  list(APPEND promised share/lintian/overrides/grimspire-inspect)
  list(SORT promised)
endif()
expect_same_files("the install" "${installed}" "${promised}")

run(${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages)

the_one_package(*.tar.gz archive)
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK_DIR}/tgz)
# Everything sits under one folder named like the archive.
get_filename_component(top ${archive} NAME_WLE)
get_filename_component(top ${top} NAME_WLE)
files_under(${WORK_DIR}/tgz/${top} archived)
set(archive_promised ${installed} LICENSE README)
list(SORT archive_promised)
expect_same_files("${top}.tar.gz, under ${top}/," "${archived}" "${archive_promised}")

the_one_package(*.deb deb)
run(${DPKG_DEB} -x ${deb} ${WORK_DIR}/deb)
files_under(${WORK_DIR}/deb/usr debian_files)
files_under(${WORK_DIR}/deb everything)
list(TRANSFORM debian_files PREPEND usr/ OUTPUT_VARIABLE under_usr)
if(NOT "${everything}" STREQUAL "${under_usr}")
  fail("the .deb has files outside /usr: ${everything}")
endif()
expect_same_files("the .deb, under /usr," "${debian_files}" "${installed}")

execute_process(COMMAND ${DPKG_DEB} --field ${deb} Version OUTPUT_VARIABLE package_version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${GZIP} -dc ${WORK_DIR}/deb/usr/share/doc/grimspire-inspect/changelog.gz
  OUTPUT_FILE ${WORK_DIR}/changelog RESULT_VARIABLE result)
execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${WORK_DIR}/changelog -S Version
  OUTPUT_VARIABLE changelog_version ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT changelog_version STREQUAL package_version)
  fail("the .deb is version '${package_version}' but its changelog's last entry is"
    "'${changelog_version}' ${errors}")
endif()

# The LICENSE is the licence the install carries as copyright, and the README is a plain text for
# the folder it stands in: it names the version, and every path it names under bin/ or share/ is
# in the archive, so that what it tells a user to run is there.
file(READ ${WORK_DIR}/tgz/${top}/LICENSE licence)
file(READ ${WORK_DIR}/install/share/doc/grimspire-inspect/copyright copyright)
if(NOT licence STREQUAL copyright)
  fail("${top}.tar.gz's LICENSE is not the licence the install carries")
endif()
file(READ ${WORK_DIR}/tgz/${top}/README readme)
string(FIND "${readme}" "grimspire-inspect ${package_version} for Linux (" heading)
string(REGEX MATCHALL "(bin|share)/[A-Za-z0-9_./-]*[A-Za-z0-9_]" named "${readme}")
if(NOT heading EQUAL 0 OR NOT named OR readme MATCHES "```|\\]\\(|\r")
  fail("${top}.tar.gz's README is not the plain text for its folder:\n${readme}")
endif()
list(REMOVE_DUPLICATES named)
foreach(path IN LISTS named)
  if(NOT EXISTS ${WORK_DIR}/tgz/${top}/${path})
    fail("${top}.tar.gz's README names ${path}, which the archive does not hold")
  endif()
endforeach()

if(STATIC)
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} Depends OUTPUT_VARIABLE depends
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT depends STREQUAL "")
    fail("the statically linked program's package should depend on nothing, not '${depends}'")
  endif()
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} Built-Using OUTPUT_VARIABLE built_using
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT built_using MATCHES "glibc" OR NOT built_using MATCHES "gcc")
    fail("the statically linked program's package should name the glibc and gcc it carries in"
      "Built-Using, not '${built_using}'")
  endif()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
