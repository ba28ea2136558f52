# Every test carries at least one of these labels, so that `ctest -L LABEL` runs one kind of test
# and `ctest -L unit` is the quick loop while working:
#
#   unit        the test program's suites that run in its own process, and this check of labels
#   end_to_end  the test program's suites that start the program it tests, as a user would
#   doc         the manual page as groff renders it
#   completion  the bash completion, completing command lines in bash
#   schema      the JSON schemas, and the documents they must accept and reject
#   compile     the mistakes that the compiler must refuse
#   fuzz        the fuzz targets, replayed on the inputs kept for them
#   release     the program as the release preset builds and installs it
#   packaging   the .tar.gz and the .deb
#   web         the web page, in node and in the browsers
#   windows     the Windows program under wine, beside the Linux program
#
# Included by each folder that adds tests, it makes the configure fail on a test of that folder
# without a label or with a label not listed here. The tests that googletest's discovery adds
# exist only once the test program is built: for them, the test Labels.EveryTestHasOne runs this
# file as a script,
#
#   cmake -DCTEST=... -DBUILD_DIR=... -P labels.cmake
#
# which asks ctest for every test of BUILD_DIR and fails on the same faults.
set(GRIMSPIRE_TEST_LABELS
  unit end_to_end doc completion schema compile fuzz release packaging web windows)

# Appends to FAULTS_VARIABLE a line for the test NAME if LABELS, its labels, are none or hold one
# not listed above.
function(grimspire_check_labels name labels faults_variable)
  set(faults ${${faults_variable}})
  if(NOT labels)
    list(APPEND faults "  ${name} has no label")
  endif()
  foreach(label IN LISTS labels)
    list(FIND GRIMSPIRE_TEST_LABELS ${label} found)
    if(found EQUAL -1)
      list(APPEND faults "  ${name} has the label '${label}', not listed in tests/labels.cmake")
    endif()
  endforeach()
  set(${faults_variable} ${faults} PARENT_SCOPE)
endfunction()

# Fails with every fault found, or says nothing.
function(grimspire_report_label_faults faults)
  if(faults)
    string(REPLACE ";" "\n" lines "${faults}")
    message(FATAL_ERROR "Every test needs a label that tests/labels.cmake lists (set the test's "
      "LABELS property):\n${lines}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(variable CTEST BUILD_DIR)
    if(NOT DEFINED ${variable})
      message(FATAL_ERROR "${variable} is not set")
    endif()
  endforeach()
  execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests of ${BUILD_DIR} (${result}): ${errors}")
  endif()
  set(faults "")
  string(JSON count LENGTH "${listing}" tests)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} name)
    set(labels "")
    string(JSON properties ERROR_VARIABLE no_properties GET "${listing}" tests ${index} properties)
    if(NOT no_properties)
      string(JSON property_count LENGTH "${properties}")
      math(EXPR last_property "${property_count} - 1")
      foreach(property RANGE ${last_property})
        string(JSON property_name GET "${properties}" ${property} name)
        if(property_name STREQUAL "LABELS")
          string(JSON value GET "${properties}" ${property} value)
          string(JSON value_count LENGTH "${value}")
          math(EXPR last_value "${value_count} - 1")
          foreach(value_index RANGE ${last_value})
            string(JSON label GET "${value}" ${value_index})
            list(APPEND labels ${label})
          endforeach()
        endif()
      endforeach()
    endif()
    grimspire_check_labels(${name} "${labels}" faults)
  endforeach()
  grimspire_report_label_faults("${faults}")
  message("Every one of the ${count} tests has a label that tests/labels.cmake lists")
  return()
endif()

# Checks the tests of this folder once it is read to its end, after the last test is added.
function(grimspire_check_labels_of_this_folder)
  set(faults "")
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS labels)
    if(labels STREQUAL "NOTFOUND")
      set(labels "")
    endif()
    grimspire_check_labels(${test} "${labels}" faults)
  endforeach()
  grimspire_report_label_faults("${faults}")
endfunction()
cmake_language(DEFER CALL grimspire_check_labels_of_this_folder)
