# grimspire-inspect.exe for 64-bit Windows, cross-built with Debian's mingw-w64 (the windows
# preset); the programs it builds run here under wine, where that is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GRIMSPIRE_MINGW_TRIPLE x86_64-w64-mingw32)
# The win32 thread model: the program starts no thread, and so links no threads library.
find_program(CMAKE_CXX_COMPILER NAMES ${GRIMSPIRE_MINGW_TRIPLE}-g++-win32
  ${GRIMSPIRE_MINGW_TRIPLE}-g++)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "No ${GRIMSPIRE_MINGW_TRIPLE}-g++: install the Debian package "
    "g++-mingw-w64-x86-64")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${GRIMSPIRE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 package puts its program outside PATH. Its prefix, the Windows installation it
# runs programs in, is made in the build tree on the first run (the demo save's), and its
# diagnostics are off, so that what a program writes to standard error is all that arrives there.
find_program(GRIMSPIRE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(GRIMSPIRE_WINE)
  # env(1) runs wine in its own place, so that a standard stream the caller closed stays closed.
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
    ${GRIMSPIRE_WINE})
endif()
