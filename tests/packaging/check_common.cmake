# What the package checks share: every variable they need is given, and a failure removes the
# work folder before it stops, so that a check leaves nothing behind.
#
# include(check_common.cmake) then require_variables(NAME...).

function(require_variables)
  foreach(variable IN LISTS ARGN)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "${variable} is not set")
    endif()
  endforeach()
endfunction()

macro(fail)
  file(REMOVE_RECURSE ${WORK_DIR})
  string(JOIN "\n" text ${ARGN})
  message(FATAL_ERROR "${text}")
endmacro()
