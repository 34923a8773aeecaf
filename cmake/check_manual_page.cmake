cmake_minimum_required(VERSION 3.20)
# Fails when the manual page draws a warning from the formatter, names another
# version than the program's, or leaves out a subcommand or an option that
# `zanto --help` or a subcommand's --help names.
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

# The subcommands are those `zanto --help` lists (a line "  NAME  what it
# does"); the options, all that `zanto --help` and each `zanto NAME --help`
# name, which the table of the subcommands' options makes.
execute_process(COMMAND "${BINARY}" --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} --help ended with status ${status}")
endif()
string(REGEX MATCHALL "\n  [a-z][a-z-]*  " listed "${usage}")
set(commands "")
foreach(line IN LISTS listed)
  string(STRIP "${line}" command)
  list(APPEND commands "${command}")
endforeach()
if(NOT commands)
  message(FATAL_ERROR "${BINARY} --help lists no subcommand")
endif()
foreach(command IN LISTS commands)
  execute_process(COMMAND "${BINARY}" ${command} --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BINARY} ${command} --help ended with status ${status}")
  endif()
  string(APPEND usage "\n${help}")
endforeach()
file(READ "${PAGE}" text)
# An option stands after a blank, a bracket, a bar or a comma ("[--factors",
# "|-h", "-o, --output").
string(REGEX REPLACE "[][|,]" " " usage "${usage}")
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
foreach(command IN LISTS commands)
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
