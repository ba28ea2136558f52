# Builds the release preset in WORK_DIR/build and installs it under WORK_DIR/install, for the
# tests that check the program a user installs. The compiler and linker flags of the environment
# are left out, so that what the tests find is the project's own doing.
#
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P install_release.cmake

foreach(variable SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
  endif()
endfunction()

# The builds of several presets may share WORK_DIR: one at a time builds and installs there.
file(LOCK ${WORK_DIR} DIRECTORY GUARD PROCESS TIMEOUT 900)
file(REMOVE_RECURSE ${WORK_DIR}/install)
run(${CMAKE_COMMAND} -E env --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset release -B ${WORK_DIR}/build)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j4)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${WORK_DIR}/install)
