# Two builds of the same commit, in different folders and at different times, give the same bytes:
# the programs and every download that the dist preset makes, the packages and the web page
# included (tests/packaging/check_reproducible.sh builds them twice and compares). What would
# differ otherwise:
#
# - the folders' paths, which reach the program through __FILE__ and debugging information: an
#   optimised build of the program and its libraries names them relative instead
#   (`grimspire_reproducible(target)`, once they are defined and linked);
# - the time a Windows program was linked, which its header holds;
# - the packages' times: every entry gets SOURCE_DATE_EPOCH, the last commit's time unless the
#   packager sets it (cmake/source_date_epoch.cmake, read by cpack and by the dist target);
# - the Windows zip's order, modes, owners and times, which cmake/write_zip.py fixes;
# - the modes of the folders that installing creates, which would follow the umask.
# The man page and the changelog are compressed without name or time (cmake/install.cmake).

add_library(grimspire_reproducible INTERFACE)
# The binary folder last: the later map wins where both match, as for build/release. A debug
# build keeps the full paths, by which a debugger and the coverage report find the sources.
set(grimspire_prefix_maps
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
target_compile_options(grimspire_reproducible INTERFACE
  "$<$<NOT:$<CONFIG:Debug>>:${grimspire_prefix_maps}>")

# A Windows program's header holds the time it was linked unless told not to.
if(WIN32)
  target_link_options(grimspire_reproducible INTERFACE -Wl,--no-insert-timestamp)
endif()

function(grimspire_reproducible target)
  grimspire_link_throughout(${target} grimspire_reproducible)
endfunction()

set(grimspire_directory_permissions
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${grimspire_directory_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${grimspire_directory_permissions})

find_package(Git QUIET)
set(CPACK_GRIMSPIRE_GIT "${GIT_EXECUTABLE}")
set(CPACK_GRIMSPIRE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
