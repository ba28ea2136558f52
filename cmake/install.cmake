# What `cmake --install` puts where: the program, its manual page, the documents Debian expects
# beside every package, the demo save so that the installed program can be tried at once (and
# demo-later.sav, the same save played on, to try --diff with), and the bash completion. A Windows program is installed, and zipped, as one folder of its own.

if(WIN32)
  # What a Windows user opens with a double click: plain texts as .txt, with the CR LF line ends
  # that every Windows editor shows as lines, beside the program. The README is one for the
  # folder, not the project's Markdown.
  install(TARGETS grimspire-inspect RUNTIME DESTINATION .)
  configure_file(cmake/readme/windows.txt.in ${CMAKE_BINARY_DIR}/windows/README.txt @ONLY
    NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${CMAKE_BINARY_DIR}/windows/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/windows/README.txt ${CMAKE_BINARY_DIR}/windows/LICENSE.txt
    DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/demo.sav ${CMAKE_BINARY_DIR}/demo-later.sav
    doc/grimspire-inspect.schema.json doc/grimspire-inspect-diff.schema.json DESTINATION .)
  return()
endif()

configure_file(doc/grimspire-inspect.1.in ${CMAKE_BINARY_DIR}/doc/grimspire-inspect.1 @ONLY)
set(GRIMSPIRE_MAN_PAGE ${CMAKE_BINARY_DIR}/doc/grimspire-inspect.1)

# A native Debian package's changelog.gz is its Debian changelog, written here from CHANGELOG.md.
find_program(AWK_PROGRAM awk REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND ${AWK_PROGRAM} -v package=${PROJECT_NAME} -v maintainer=${GRIMSPIRE_MAINTAINER}
    -f ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.awk ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    > ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.awk
  VERBATIM)

# Manual pages and changelogs are installed compressed, as Debian's tools expect; -n keeps the
# name and time out of the header so that the same text always gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(document grimspire-inspect.1 changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/doc/${document}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_BINARY_DIR}/doc/${document}
      > ${CMAKE_BINARY_DIR}/doc/${document}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/doc/${document}
    VERBATIM)
endforeach()
add_custom_target(compressed_documents ALL
  DEPENDS ${CMAKE_BINARY_DIR}/doc/grimspire-inspect.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS grimspire-inspect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/doc/grimspire-inspect.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README is the project's, for users; doc/ is for the person who works on the project.
install(FILES README.md ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${CMAKE_BINARY_DIR}/demo.sav ${CMAKE_BINARY_DIR}/demo-later.sav
  DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
# The contracts of the JSON dump and of the comparison's JSON, for scripts and validators to read.
install(FILES doc/grimspire-inspect.schema.json doc/grimspire-inspect-diff.schema.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
# Bash completion, where Debian's bash-completion looks for it.
install(FILES completion/grimspire-inspect
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The static PIE carries the override that tells lintian what it is.
if(GRIMSPIRE_STATIC)
  install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME ${PROJECT_NAME})
endif()
