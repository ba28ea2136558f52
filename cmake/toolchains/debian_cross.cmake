# The shared part of the cross toolchains: Debian's cross compiler for GRIMSPIRE_CROSS_TRIPLET
# (g++-TRIPLET) and its C library under /usr/TRIPLET, with qemu-user (Debian's qemu-user) running
# what the build runs itself, such as the demo save's writer and the tests' listing, and the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${GRIMSPIRE_CROSS_TRIPLET}-g++)
set(CMAKE_C_COMPILER ${GRIMSPIRE_CROSS_TRIPLET}-gcc)  # for googletest's project, which has no C
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${GRIMSPIRE_CROSS_TRIPLET})

# Libraries only of the target machine; the tools of this one; headers and CMake packages that
# are the same for every machine (such as nlohmann-json3-dev's) from either.
set(CMAKE_FIND_ROOT_PATH /usr/${GRIMSPIRE_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
