cmake_minimum_required(VERSION 3.20)
# Installs the build into a scratch folder and builds the Debian package; fails
# when the binary or the manual page is not installed, or when the package does
# not depend on the libraries the binary links.
# Run as: cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -DDPKG_DEB=<dpkg-deb or empty>
#         -P check_package.cmake

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH}/root"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}${err}")
endif()
foreach(file bin/zanto share/man/man1/zanto.1)
  if(NOT EXISTS "${SCRATCH}/root/${file}")
    message(FATAL_ERROR "cmake --install did not install ${file}")
  endif()
endforeach()

if(NOT DPKG_DEB)
  message(STATUS "no dpkg-deb: the Debian package is not built")
  return()
endif()
execute_process(COMMAND cpack -G DEB -B "${SCRATCH}/package" WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB packages "${SCRATCH}/package/*.deb")
if(NOT status EQUAL 0 OR NOT packages)
  message(FATAL_ERROR "cpack -G DEB failed:\n${out}${err}")
endif()
list(GET packages 0 package)
execute_process(COMMAND "${DPKG_DEB}" --field "${package}" Depends OUTPUT_VARIABLE depends)
foreach(library libc6 libncursesw6 libstdc\\+\\+6)
  if(NOT depends MATCHES "(^|[ ,])${library}( |,|$|\n)")
    message(FATAL_ERROR "${package} does not depend on ${library}: ${depends}")
  endif()
endforeach()
execute_process(COMMAND "${DPKG_DEB}" --contents "${package}" OUTPUT_VARIABLE contents)
foreach(file ./usr/bin/zanto ./usr/share/man/man1/zanto.1)
  string(FIND "${contents}" "${file}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${package} does not hold ${file}:\n${contents}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
