# SPDX-License-Identifier: MIT
# The programs in bin built statically against musl, in a tree of their
# own (cmake/musl.cmake makes it inside the release build where musl is
# installed). By hand:
#   cmake -S . -B build-musl -DCMAKE_TOOLCHAIN_FILE=cmake/musl-toolchain.cmake
# A tree of this file builds the programs in bin alone: the editing twins
# (libedit is built for the system's C library), the tests and the library
# for server authors are the system's tree's.
set(NETWORK_MUSL_TREE ON)

# musl's own compiler set-up (Debian's musl-dev), for g++ as for gcc: its
# headers in place of the system's, its start files and library at the
# link.
if(NOT NETWORK_MUSL_SPECS)
  file(GLOB musl_specs_found /usr/lib/*-linux-musl/musl-gcc.specs /usr/lib/musl/lib/musl-gcc.specs
       /usr/local/musl/lib/musl-gcc.specs)
  if(musl_specs_found)
    list(GET musl_specs_found 0 NETWORK_MUSL_SPECS)
  endif()
endif()
if(NOT NETWORK_MUSL_SPECS)
  message(FATAL_ERROR "musl was not found (Debian: musl-tools, musl-dev)")
endif()
# The compiler's own checks of this tree are made with the same set-up.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NETWORK_MUSL_SPECS)

# Position-dependent code: a static program that need not relocate itself
# starts sooner. The guard of local statics and the tables of exceptions
# and types would ask for the C++ library, which musl's build lacks.
# Code and read-only data in one segment, and no piece that nothing
# calls: fewer pages for the kernel to map and fault in at every start.
# No read-only-after-start part of the data either: musl's static start
# does not protect it, and its page of its own would cost a fault.
set(CMAKE_CXX_FLAGS_INIT "-specs=${NETWORK_MUSL_SPECS} -fno-pie -fno-exceptions -fno-rtti \
-fno-threadsafe-statics -ffunction-sections -fdata-sections")
# (A link takes the compiler's flags too, musl's set-up among them.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -no-pie -Wl,--gc-sections -Wl,-z,noseparate-code -Wl,-z,norelro")
