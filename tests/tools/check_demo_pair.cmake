# Runs the program on the two demo saves that the build wrote, and that every download ships, as
# the README tells a user to: `--diff demo.sav demo-later.sav`, and with --json, must write the
# golden comparisons byte for byte, with nothing on standard error and status 1 (something
# differs).
#
# cmake -DPROGRAM=... [-DEMULATOR=...] -DDEMO=... -DLATER=... -DGOLDEN_DIR=...
#       -P check_demo_pair.cmake

foreach(variable PROGRAM DEMO LATER GOLDEN_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(faults "")
# Each case: the options before the two paths, the golden file, the status.
foreach(case "--diff;demo_played_on.txt" "--diff;--json;demo_played_on.json")
  list(POP_BACK case golden)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${case} ${DEMO} ${LATER}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  file(READ ${GOLDEN_DIR}/${golden} expected)
  list(JOIN case " " options)
  if(NOT status EQUAL 1)
    list(APPEND faults "${options} ended with status ${status}, not 1")
  endif()
  if(NOT output STREQUAL expected)
    list(APPEND faults "${options} wrote\n${output}instead of ${golden}:\n${expected}")
  endif()
  if(NOT errors STREQUAL "")
    list(APPEND faults "${options} wrote on standard error: ${errors}")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message("--diff ${DEMO} ${LATER} writes the golden comparisons")
