# Run by cpack once it has installed the files into its staging folder (CPACK_PRE_BUILD_SCRIPTS):
# puts the .tar.gz's README and LICENSE at the top of its folder, with the modes every installed
# file has, so that the archive's bytes follow from their contents alone. The other generators'
# packages are left as they are.

if(NOT CPACK_GENERATOR STREQUAL "TGZ")
  return()
endif()
file(INSTALL ${CPACK_GRIMSPIRE_ARCHIVE_TOP} DESTINATION ${CPACK_TEMPORARY_DIRECTORY}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
