# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE). For the shared
# library's Debian package: the packages it depends on, found by dpkg-shlibdeps
# in the built library as CPack's SHLIBDEPS would find them, but without the
# maintainer scripts that CPack then adds (packaging.cmake).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(dir ${CPACK_VETSI_WORK_DIR})
include(${dir}/library.cmake)
# cpack builds the tree (its preinstall step) only after it has read this
# file: on a fresh tree the library is built here first.
if(NOT EXISTS ${library})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${CPACK_VETSI_BUILD_DIR} --target vetsi_realtext
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# dpkg-shlibdeps wants to be in a source tree: an empty debian/control.
file(WRITE ${dir}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O ${library} WORKING_DIRECTORY ${dir}
                OUTPUT_VARIABLE substvars ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps ${library} failed:\n${errors}")
endif()
set(CPACK_DEBIAN_${CPACK_VETSI_RUNTIME_PACKAGE}_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
