# SPDX-License-Identifier: MIT
# The C library the programs in bin start on. Every request starts one or
# two of them, so their start is what the network costs: a static program
# of musl starts at little above what the kernel itself needs, where the
# system's C library probes the processor and relocates far more first.
# The system's code needs only the C headers and the C library (no
# exceptions, no run-time types, nothing of the C++ library), so the same
# sources build for either.
#
# Where musl is installed and the programs link statically, they are built
# in a tree of their own inside this build (musl/build, made with
# cmake/musl-toolchain.cmake from the same sources), land in this build's
# bin and are installed from there; this tree then builds everything else
# on the system's C library: the editing twins (libedit is built for it),
# the tests, the fuzz targets and the library for server authors.
# Elsewhere this tree builds the programs in bin too, and says so.
#
# Sets NETWORK_PROGRAMS_ON_MUSL. NETWORK_MUSL=OFF builds everything for the
# system's C library.

option(NETWORK_MUSL "Link the programs in bin statically against musl where it is installed" ON)

set(NETWORK_PROGRAMS_ON_MUSL OFF)

# musl's own compiler set-up (Debian's musl-dev), for g++ as for gcc: its
# headers in place of the system's, its start files and library at the
# link. Sought over glibc alone: it is glibc's start that musl's saves, and
# glibc's rules of the local zone that the time server on musl copies
# (servers/clocker/CMakeLists.txt).
function(network_find_musl result)
  set(${result} "" PARENT_SCOPE)
  if(NOT NETWORK_MUSL OR NOT NETWORK_STATIC_LINK OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"
     OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  include(CheckCXXSymbolExists)
  check_cxx_symbol_exists(__GLIBC__ stdio.h NETWORK_SYSTEM_GLIBC)
  if(NOT NETWORK_SYSTEM_GLIBC)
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
  set(NETWORK_PROGRAMS_ON_MUSL ON)
  message(STATUS "The programs in bin link statically against musl (${musl_specs})")
  # Built with the same compiler, type of build and folders as this tree;
  # built again, as far as anything changed, at every build of this one.
  include(ExternalProject)
  set(musl_tree ${CMAKE_BINARY_DIR}/musl/build)
  ExternalProject_Add(musl_programs
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    PREFIX ${CMAKE_BINARY_DIR}/musl
    BINARY_DIR ${musl_tree}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/musl-toolchain.cmake
               -DNETWORK_MUSL_SPECS=${musl_specs}
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DNETWORK_WERROR=${NETWORK_WERROR}
               -DCMAKE_INSTALL_BINDIR=${CMAKE_INSTALL_BINDIR}
               -DCMAKE_INSTALL_LIBEXECDIR=${CMAKE_INSTALL_LIBEXECDIR}
               -DNETWORK_OUTPUT_DIR=${CMAKE_BINARY_DIR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  add_dependencies(programs musl_programs)
  # That tree's own installation (stripped as this one's is) installs them.
  install(SCRIPT ${musl_tree}/cmake_install.cmake ALL_COMPONENTS)
elseif(NETWORK_MUSL AND NETWORK_STATIC_LINK AND NOT WIN32)
  message(NOTICE "musl was not found (Debian: musl-tools, musl-dev): the programs in bin link "
                 "statically against the system's C library, and start slower")
endif()
