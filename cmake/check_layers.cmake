cmake_minimum_required(VERSION 3.20)
# Fails when a source file includes a header of a layer above its own.
# Run as: cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -DLAYER_TABLE=<file> -P check_layers.cmake
#
# The layer table, which CMakeLists.txt writes from the libraries' link
# rules, sets allowed_<folder> for each folder of src/: the folders whose
# headers it may include, its own among them.
include("${LAYER_TABLE}")

set(failures "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(layer STREQUAL file)
    continue()  # main.cpp sits above every layer
  endif()
  if(NOT DEFINED allowed_${layer})
    list(APPEND failures "${file}: the folder ${layer}/ has no place in the layer table")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^#include \"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" target "${line}")
    if(NOT target IN_LIST allowed_${layer})
      list(APPEND failures "${file}: ${layer}/ may not include ${target}/ (${line})")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " message)
  message(FATAL_ERROR "An include climbs a layer:\n  ${message}")
endif()
file(WRITE "${STAMP}" "layers checked\n")
