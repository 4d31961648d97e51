# SPDX-License-Identifier: MIT
# Runs the renderer RENDER (a list: program and arguments) and writes what
# it prints to OUTPUT; a renderer that fails fails the build.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${RENDER}
                OUTPUT_FILE ${OUTPUT}.part
                ERROR_VARIABLE complaints
                RESULT_VARIABLE result)
if(NOT complaints STREQUAL "")
  message("${OUTPUT}: ${complaints}")
endif()
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "rendering ${OUTPUT} failed (${result}): ${complaints}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
