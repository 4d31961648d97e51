# SPDX-License-Identifier: MIT
# Run by CPack after it has installed the package's files into its staging
# folder: compresses every manual page, of any section and from any part of
# the tree, and the changelogs, as Debian packages carry them. A plain
# `cmake --install` leaves them as they are.
find_program(GZIP gzip REQUIRED)
# Each package's files are staged in a folder of their own.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/|/share/doc/[^/]+/changelog$" AND NOT file MATCHES "\\.gz$")
    # -n: no name or time stamp inside, so the same tree gives the same bytes.
    execute_process(COMMAND ${GZIP} -9nf ${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
  endif()
endforeach()
