# A test whose tool is missing: it says so and counts as skipped, not failed. For the tests of the
# native build and of the web page alike.
function(add_skipped_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo 'skipped: ${reason}'; exit 77")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
