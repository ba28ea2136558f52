# cmake -DCOMPILER=... -DINCLUDE_DIR=... -DCHECK_FILE=... -P template_check.cmake
# Compiles template_check.cpp for each mistake in it and expects the compiler to refuse each one
# with the message the template gives for it; the template without a mistake must compile.
foreach(variable COMPILER INCLUDE_DIR CHECK_FILE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(expected
  "(compiles)"
  "an argument does not fit its placeholder"
  "an argument does not fit its placeholder"
  "more placeholders than arguments"
  "fewer placeholders than arguments"
  "a placeholder is %d, %c or %s"
  "an argument does not fit its placeholder"
  "an argument does not fit its placeholder"
  "an argument does not fit its placeholder"
  "a field width is at most 255"
  "an argument does not fit its placeholder"
  "a placeholder is %d, %c or %s"
  "a placeholder is %d, %c or %s")

set(failures "")
list(LENGTH expected count)
math(EXPR last "${count} - 1")
foreach(mistake RANGE ${last})
  list(GET expected ${mistake} message)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE_DIR} -DMISTAKE=${mistake}
      ${CHECK_FILE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(message STREQUAL "(compiles)")
    if(NOT result EQUAL 0)
      string(APPEND failures "the template that fits did not compile:\n${output}\n")
    endif()
  else()
    string(FIND "${output}" "${message}" found)
    if(result EQUAL 0 OR found EQUAL -1)
      string(APPEND failures
        "mistake ${mistake}: expected the compiler to stop with \"${message}\", got "
        "status ${result}:\n${output}\n")
    endif()
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
