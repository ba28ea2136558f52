# Installs the Windows build as the zip holds it and checks that its folder holds the program,
# the demo saves, both schemas and two plain texts for Windows users: README.txt and LICENSE.txt,
# each with CR LF line ends and no bare LF, the licence word for word, and a README that is no
# Markdown and names every file of the folder.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -P check_windows_folder.cmake

include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)
require_variables(BUILD_DIR WORK_DIR SOURCE_DIR)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed (${result}):" "${output}")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(SORT files)
set(promised LICENSE.txt README.txt demo-later.sav demo.sav grimspire-inspect-diff.schema.json
  grimspire-inspect.exe grimspire-inspect.schema.json)
if(NOT files STREQUAL promised)
  fail("the Windows folder holds ${files} instead of ${promised}")
endif()

# The bytes of a file, each as two hexadecimal digits: file(READ) without HEX drops every CR.
function(bytes_of path out)
  file(READ ${path} hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# A plain text for Windows: ASCII, every line ended by CR LF, no CR or LF alone, the last line
# ended too.
foreach(text README.txt LICENSE.txt)
  bytes_of(${WORK_DIR}/${text} bytes)
  set(previous "")
  foreach(byte IN LISTS bytes)
    if((byte STREQUAL "0a") AND NOT (previous STREQUAL "0d"))
      fail("${text} has a line that ends in LF alone")
    elseif((previous STREQUAL "0d") AND NOT (byte STREQUAL "0a"))
      fail("${text} has a CR that ends no line")
    elseif(byte MATCHES "^[89a-f]")
      fail("${text} holds a byte that is not ASCII (${byte})")
    endif()
    set(previous ${byte})
  endforeach()
  if(NOT previous STREQUAL "0a")
    fail("${text} is empty, or its last line has no end")
  endif()
endforeach()

# The licence word for word, its LF line ends as CR LF.
bytes_of(${WORK_DIR}/LICENSE.txt licence)
bytes_of(${SOURCE_DIR}/LICENSE source_licence)
list(TRANSFORM source_licence REPLACE "^0a$" "0d;0a")
if(NOT licence STREQUAL source_licence)
  fail("LICENSE.txt is not the project's LICENSE")
endif()

file(READ ${WORK_DIR}/README.txt readme)
if(readme MATCHES "```|\\]\\(|(^|\n)#")
  fail("README.txt holds Markdown:\n${readme}")
endif()
foreach(file IN LISTS files)
  string(FIND "${readme}" "${file}" at)
  if(at EQUAL -1)
    fail("README.txt does not name ${file}, which the folder holds")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
