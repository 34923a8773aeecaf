cmake_minimum_required(VERSION 3.20)
# Fails when the manual page draws a warning from the formatter, names another
# version than the program's, or leaves out an option that `zanto --help` names.
# Run as: cmake -DGROFF=<groff> -DPAGE=<zanto.1> -DVERSION=<x.y.z> -DBINARY=<zanto>
#         -P check_manual_page.cmake

execute_process(COMMAND "${GROFF}" -ww -man -z "${PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "groff -ww -man -z ${PAGE} (status ${status}):\n${out}${err}")
endif()

file(STRINGS "${PAGE}" title REGEX "^\\.TH ")
if(NOT title MATCHES "\"zanto ${VERSION}\"")
  message(FATAL_ERROR "${PAGE}: the .TH line does not name zanto ${VERSION}: ${title}")
endif()

execute_process(COMMAND "${BINARY}" --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} --help ended with status ${status}")
endif()
file(READ "${PAGE}" text)
# An option stands after a blank, a bracket or a bar ("[--factors", "|-h").
string(REGEX REPLACE "[][|]" " " usage "${usage}")
string(REGEX MATCHALL " --?[a-z][a-z-]*" options "${usage}")
set(missing "")
foreach(option IN LISTS options)
  string(STRIP "${option}" option)
  string(REPLACE "-" "\\-" escaped "${option}")
  string(FIND "${text}" "${escaped}" at)
  if(at EQUAL -1)
    list(APPEND missing "${option}")
  endif()
endforeach()
foreach(command report export import-sloc compare calibrate simulate tradeoff plan)
  string(REPLACE "-" "\\-" escaped "${command}")
  string(FIND "${text}" ".B zanto ${escaped}" at)
  if(at EQUAL -1)
    list(APPEND missing "zanto ${command}")
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "${PAGE} does not name: ${missing}")
endif()
