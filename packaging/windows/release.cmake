# SPDX-License-Identifier: MIT
# The Windows release: a ZIP of the installed programs, the layout tool,
# the manual pages as HTML (or text), the licence and a short README.
# Included by the top CMakeLists.txt on a Windows (cross) build; made with
#   cpack -G ZIP      (in the Windows build folder)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "morvalo-${PROJECT_VERSION}-windows-x64")

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README-windows.txt DESTINATION .)

# The manual pages, rendered when the build runs: HTML by mandoc, which
# links the pages to each other, or text by groff; the page sources as a
# last resort, with a word in the configure log.
find_program(NETWORK_MANDOC mandoc)
find_program(NETWORK_GROFF groff)
file(GLOB NETWORK_MANUAL_PAGES ${PROJECT_SOURCE_DIR}/man/*.1)
set(rendered_pages)
foreach(page IN LISTS NETWORK_MANUAL_PAGES)
  get_filename_component(page_name ${page} NAME)
  if(NETWORK_MANDOC)
    set(rendered ${CMAKE_BINARY_DIR}/doc/${page_name}.html)
    set(render_command ${NETWORK_MANDOC} -Thtml -Oman=%N.%S.html ${page})
  elseif(NETWORK_GROFF)
    set(rendered ${CMAKE_BINARY_DIR}/doc/${page_name}.txt)
    set(render_command ${NETWORK_GROFF} -man -Tutf8 -P-cbou ${page})
  else()
    set(rendered ${page})
  endif()
  if(NOT rendered STREQUAL page)
    add_custom_command(OUTPUT ${rendered}
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${rendered} "-DRENDER=${render_command}"
              -P ${CMAKE_CURRENT_LIST_DIR}/render_page.cmake
      DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/render_page.cmake
      VERBATIM)
  endif()
  list(APPEND rendered_pages ${rendered})
endforeach()
if(NOT NETWORK_MANDOC AND NOT NETWORK_GROFF)
  message(STATUS "Neither mandoc nor groff found: the Windows release holds the manual pages' sources")
endif()
add_custom_target(windows_manual_pages ALL DEPENDS ${rendered_pages})
install(FILES ${rendered_pages} DESTINATION doc)
