# Run by the dist target (cmake/dist.cmake) once the host build is built: packages it, builds the
# same source for arm64, for Windows and as the web page in folders of DIST_DIR, each from its
# preset, and writes into DIST_DIR the downloads and SHA256SUMS of them all:
#
#   grimspire-inspect.html                                the web page
#   grimspire-inspect-X.Y.Z-linux-ARCH.tar.gz             this machine's and arm64's packages
#   grimspire-inspect_X.Y.Z_ARCH.deb                        (lintian checks the .debs)
#   grimspire-inspect-X.Y.Z-windows-x86_64.zip            the Windows program's folder
#   SHA256SUMS
#
# cmake -DSOURCE_DIR=... -DHOST_DIR=... -DDIST_DIR=... -DCPACK=... -DDPKG_DEB=... -DLINTIAN=...
#       -DPYTHON=... [-DGIT=...] -P dist_build.cmake

foreach(variable SOURCE_DIR HOST_DIR DIST_DIR CPACK DPKG_DEB LINTIAN PYTHON)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

# The archives' dates, the zip's too; cpack, run from here, finds it set.
set(GRIMSPIRE_GIT "${GIT}")
set(GRIMSPIRE_SOURCE_DIR "${SOURCE_DIR}")
include(${SOURCE_DIR}/cmake/source_date_epoch.cmake)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "The downloads need SOURCE_DATE_EPOCH, or a git checkout to read it from")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

# The one file in `folder` that matches `pattern`.
function(the_one folder pattern out)
  file(GLOB found LIST_DIRECTORIES false ${folder}/${pattern})
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ${pattern} in ${folder}, found: ${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A build of the source by `preset`, in DIST_DIR/`name`, with `arguments` for its configure.
function(build name preset)
  message(STATUS "== ${name}: the ${preset} preset")
  run(${CMAKE_COMMAND} --preset ${preset} -S ${SOURCE_DIR} -B ${DIST_DIR}/${name} ${ARGN})
  run(${CMAKE_COMMAND} --build ${DIST_DIR}/${name})
endfunction()

# The .tar.gz and the .deb of the build in `folder` into DIST_DIR; the .deb is checked by lintian,
# which reads the overrides the package carries.
function(packages folder)
  file(REMOVE_RECURSE ${folder}/packages)
  run(${CPACK} --config ${folder}/CPackConfig.cmake -B ${folder}/packages)
  the_one(${folder}/packages *.tar.gz archive)
  the_one(${folder}/packages *.deb deb)
  foreach(package IN ITEMS ${archive} ${deb})
    get_filename_component(name ${package} NAME)
    file(COPY_FILE ${package} ${DIST_DIR}/${name})
  endforeach()
  run(${DPKG_DEB} --field ${deb} Architecture Built-Using)
  run(${LINTIAN} --fail-on error --display-info --pedantic ${deb})
endfunction()

# What an earlier run left, so that SHA256SUMS names this run's downloads alone.
file(GLOB stale LIST_DIRECTORIES false ${DIST_DIR}/grimspire-inspect* ${DIST_DIR}/SHA256SUMS)
if(stale)
  file(REMOVE ${stale})
endif()

set(demo_save -DGRIMSPIRE_DEMO_SAVE=${HOST_DIR}/demo.sav
  -DGRIMSPIRE_DEMO_LATER_SAVE=${HOST_DIR}/demo-later.sav)

message(STATUS "== This machine's packages")
packages(${HOST_DIR})

build(arm64 release --toolchain ${SOURCE_DIR}/cmake/toolchains/aarch64-linux-gnu.cmake
  ${demo_save})
packages(${DIST_DIR}/arm64)

# The Windows program's folder as `cmake --install` lays it out, the program stripped, zipped.
build(windows windows -DGRIMSPIRE_BUILD_TESTS=OFF ${demo_save})
file(STRINGS ${DIST_DIR}/windows/CPackConfig.cmake name REGEX "^set\\(CPACK_PACKAGE_FILE_NAME ")
string(REGEX REPLACE "^set\\(CPACK_PACKAGE_FILE_NAME \"([^\"]+)\"\\)$" "\\1" name "${name}")
set(zip_root ${DIST_DIR}/windows/zip)
file(REMOVE_RECURSE ${zip_root})
run(${CMAKE_COMMAND} --install ${DIST_DIR}/windows --strip --prefix ${zip_root}/${name})
run(${PYTHON} ${SOURCE_DIR}/cmake/write_zip.py ${DIST_DIR}/${name}.zip ${zip_root} ${name})

build(web web -DGRIMSPIRE_BUILD_TESTS=OFF)
file(COPY_FILE ${DIST_DIR}/web/grimspire-inspect.html ${DIST_DIR}/grimspire-inspect.html)

file(GLOB downloads LIST_DIRECTORIES false RELATIVE ${DIST_DIR} ${DIST_DIR}/grimspire-inspect*)
list(SORT downloads)
set(sums "")
set(listing "")
foreach(download IN LISTS downloads)
  file(SHA256 ${DIST_DIR}/${download} sha256)
  string(APPEND sums "${sha256}  ${download}\n")
  file(SIZE ${DIST_DIR}/${download} size)
  string(APPEND listing "\n  ${size}\t${download}")
endforeach()
file(WRITE ${DIST_DIR}/SHA256SUMS "${sums}")
message(STATUS "== The downloads, in ${DIST_DIR}:${listing}\nSHA256SUMS:\n${sums}")
