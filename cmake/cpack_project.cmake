# Read by cpack before it writes each package (CPACK_PROJECT_CONFIG_FILE).

# Every entry of the archives gets the time of the last commit (cmake/source_date_epoch.cmake).
set(GRIMSPIRE_GIT "${CPACK_GRIMSPIRE_GIT}")
set(GRIMSPIRE_SOURCE_DIR "${CPACK_GRIMSPIRE_SOURCE_DIR}")
include(${CPACK_GRIMSPIRE_SOURCE_DIR}/cmake/source_date_epoch.cmake)

# The static program's package depends on nothing, which CPack's Debian generator reports at
# every build as though something were missing; its other reports are kept.
if(CPACK_GRIMSPIRE_NO_DEPENDS AND CPACK_GENERATOR STREQUAL "DEB")
  set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
endif()
