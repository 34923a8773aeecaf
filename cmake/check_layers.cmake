cmake_minimum_required(VERSION 3.20)
# Fails when a source file includes a header of a layer above its own.
# Run as: cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -P check_layers.cmake
#
# Each folder of src/ may include headers of the folders listed for it, and
# its own. The order is the order of the libraries in CMakeLists.txt.
set(allowed_core    core)
set(allowed_console core console)
set(allowed_model   core model)
set(allowed_store   core store)
set(allowed_sections core console model sections)
set(allowed_app     core console model store app)
set(allowed_help    core console app help)
set(allowed_reports core console model store sections app help reports)
set(allowed_screens core console model store sections app help reports screens)
set(allowed_shell   core console model store sections app help reports screens shell)
set(allowed_cli     core console model store sections cli)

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
