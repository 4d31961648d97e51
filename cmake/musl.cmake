# SPDX-License-Identifier: MIT
# The C library the programs in bin start on. Every request starts one or
# two of them, so their start is what the network costs: a static program
# of musl starts at little above what the kernel itself needs, where the
# system's C library probes the processor and relocates far more first.
# The system's code needs only the C headers and the C library (no
# exceptions, no run-time types, nothing of the C++ library), so the same
# sources build for either.
#
# Sets NETWORK_PROGRAM_FLAVOUR, the suffix of the pieces the programs in
# bin are made of: "-musl", or "" for the system's C library. A piece is
# built for each flavour, foreach(flavour IN ITEMS "" ${NETWORK_PROGRAM_FLAVOUR}):
# the system's build serves the editing twins (libedit is built for the
# system's library), the tests and the library for server authors.
#
# NETWORK_MUSL=OFF builds everything for the system's C library.

option(NETWORK_MUSL "Link the programs in bin statically against musl where it is installed" ON)

set(NETWORK_PROGRAM_FLAVOUR "")

# musl's own compiler set-up (Debian's musl-dev), for g++ as for gcc: its
# headers in place of the system's, its start files and library at the
# link.
function(network_find_musl result)
  set(${result} "" PARENT_SCOPE)
  if(NOT NETWORK_MUSL OR NOT NETWORK_STATIC_LINK OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"
     OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  string(REPLACE "-gnu" "-musl" musl_arch "${CMAKE_LIBRARY_ARCHITECTURE}")
  find_file(NETWORK_MUSL_SPECS musl-gcc.specs PATHS /usr/lib/${musl_arch} /usr/lib/musl/lib
            /usr/local/musl/lib NO_DEFAULT_PATH)
  if(NOT NETWORK_MUSL_SPECS)
    return()
  endif()
  # The headers and the link must really work together with this compiler.
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/musl-probe)
  file(WRITE ${probe_dir}/probe.cpp
       "#include <stdio.h>\n#include <time.h>\nint main() { return printf(\"%ld\", (long)time(nullptr)) < 0; }\n")
  try_compile(musl_works ${probe_dir} ${probe_dir}/probe.cpp
              COMPILE_DEFINITIONS -specs=${NETWORK_MUSL_SPECS}
              LINK_OPTIONS -specs=${NETWORK_MUSL_SPECS} -static
              OUTPUT_VARIABLE probe_output)
  if(musl_works)
    set(${result} ${NETWORK_MUSL_SPECS} PARENT_SCOPE)
  endif()
endfunction()

network_find_musl(musl_specs)
if(musl_specs)
  set(NETWORK_PROGRAM_FLAVOUR -musl)
  # Position-dependent code: a static program that need not relocate itself
  # starts sooner. The guard of local statics and the tables of exceptions
  # and types would ask for the C++ library, which musl's build lacks.
  # Code and read-only data in one segment, and no piece that nothing
  # calls: fewer pages for the kernel to map and fault in at every start.
  # No read-only-after-start part of the data either: musl's static start
  # does not protect it, and its page of its own would cost a fault.
  set(NETWORK_MUSL_COMPILE_OPTIONS -specs=${musl_specs} -fno-pie -fno-exceptions -fno-rtti
                                   -fno-threadsafe-statics -ffunction-sections -fdata-sections)
  set(NETWORK_MUSL_LINK_OPTIONS -specs=${musl_specs} -static -no-pie -Wl,--gc-sections
                                -Wl,-z,noseparate-code -Wl,-z,norelro)
  message(STATUS "The programs in bin link statically against musl (${musl_specs})")
elseif(NETWORK_MUSL AND NETWORK_STATIC_LINK AND NOT WIN32)
  message(NOTICE "musl was not found (Debian: musl-tools, musl-dev): the programs in bin link "
                 "statically against the system's C library, and start slower")
endif()

# Builds a piece of the system, or a program, for one flavour.
function(network_flavour target flavour)
  if(flavour STREQUAL "-musl")
    target_compile_options(${target} PRIVATE ${NETWORK_MUSL_COMPILE_OPTIONS})
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE ${NETWORK_MUSL_LINK_OPTIONS})
    endif()
  endif()
endfunction()
