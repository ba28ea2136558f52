# The program parses files that players pass around, so it is built with the defences that make a
# parser bug hard to turn into code execution. Once the program and its libraries are defined and
# linked,
#
#   grimspire_harden(grimspire-inspect)
#
# compiles them all with stack canaries, stack-clash probes, indirect-branch landing pads (endbr64)
# and, in an optimised build, fortified C library calls, position-independent; and links the
# program with full RELRO (every relocation done at start, the tables then read-only) and a stack
# that cannot be executed. The options sit on the targets, after CMAKE_CXX_FLAGS and
# CMAKE_EXE_LINKER_FLAGS, which stay the packager's (dpkg-buildflags' CXXFLAGS and LDFLAGS).

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

add_library(grimspire_hardening INTERFACE)
set_property(TARGET grimspire_hardening PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
target_compile_options(grimspire_hardening INTERFACE -fstack-protector-strong)
# Landing pads are x86's alone, and not every processor has stack-clash probes: a compiler that
# lacks either goes without it. Windows has neither: it probes every large stack frame page by
# page in any case, and does not check landing pads.
if(NOT WIN32)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "GRIMSPIRE_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      target_compile_options(grimspire_hardening INTERFACE ${flag})
    endif()
  endforeach()
endif()
# The C library checks only what the optimiser can size, so a debug build gets no fortified calls
# (glibc warns that it cannot). Under a sanitizer the fortified calls would go round the
# sanitizer's own, stricter checks of the same calls. A packager's level gives way to level 3,
# which also guards buffers whose size is known only at run time.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  target_compile_options(grimspire_hardening INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()
if(WIN32)
  # The canaries' checks come from GCC's libssp there, which the driver links when told of them.
  target_link_options(grimspire_hardening INTERFACE -fstack-protector-strong)
  # A Windows program has no relocations to protect after start and no stack marking; what it has
  # is the loader's random addresses, above 4 GiB too, and data that cannot be run. The linker
  # sets them by default today; naming them keeps them should that change.
  target_link_options(grimspire_hardening INTERFACE
    -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
else()
  target_link_options(grimspire_hardening INTERFACE -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()

# Linked statically, the program loads no library at start-up. It is a static PIE, so that the
# kernel loads it, and the whole C library in it, at a new address each run: at a fixed one, that
# library is a ready store of gadgets. Packed relative relocations (DT_RELR) shrink the table it
# relocates itself from at each start to a few words, which wins back most of what relocating
# costs. Dropping the sections nothing refers to leaves less to map. bench/run.py measures each
# of these; doc/performance.md has its figures. All of it is ELF's: a Windows
# program is linked statically in any case (CMakeLists.txt), and moved by the loader.
if(NOT WIN32)
  option(GRIMSPIRE_PACKED_RELOCATIONS "Pack the static program's relative relocations (DT_RELR)"
    ON)
  set(grimspire_static_link_options -static-pie -Wl,--gc-sections)
  if(GRIMSPIRE_PACKED_RELOCATIONS)
    # A linker that cannot pack them for this machine (binutils 2.40 for 64-bit ARM) only warns.
    check_linker_flag(CXX -Wl,--fatal-warnings,-z,pack-relative-relocs
      GRIMSPIRE_HAS_PACKED_RELOCATIONS)
    if(GRIMSPIRE_HAS_PACKED_RELOCATIONS)
      list(APPEND grimspire_static_link_options -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endif()

# The libraries of this project that `target` links, directly or through one another.
function(grimspire_project_libraries target out)
  set(found "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(linked ${current} LINK_LIBRARIES)
    foreach(library IN LISTS linked)
      if(TARGET ${library} AND NOT library IN_LIST found)
        get_target_property(imported ${library} IMPORTED)
        get_target_property(type ${library} TYPE)
        if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
          list(APPEND found ${library})
          list(APPEND pending ${library})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Links `interface` to `target` and to every library of this project that it links, so that
# their compiles take its options too. Call once they are all defined and linked.
function(grimspire_link_throughout target interface)
  grimspire_project_libraries(${target} libraries)
  foreach(compiled IN LISTS target libraries)
    target_link_libraries(${compiled} PRIVATE ${interface})
  endforeach()
endfunction()

function(grimspire_harden target)
  grimspire_link_throughout(${target} grimspire_hardening)
  if(GRIMSPIRE_STATIC AND NOT WIN32)
    target_link_options(${target} PRIVATE ${grimspire_static_link_options})
  endif()
endfunction()
