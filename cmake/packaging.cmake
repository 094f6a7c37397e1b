# Packages of the release build: `cpack -G DEB` makes one Debian package per
# component (vetsi: the program and vetsi-realtext, with their manual pages;
# vetsi-dev: the library, its headers, CMake and pkg-config files), `cpack -G
# TGZ` one archive of the whole tree; a Windows build makes a ZIP. Each package carries the licence
# (MIT) as share/doc/<package>/copyright, and a changelog (install.cmake). The
# Debian packages are made to pass lintian; .ci/run checks that.

set(CPACK_PACKAGE_NAME vetsi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vetsi maintainers")
set(CPACK_PACKAGE_CONTACT ${VETSI_PACKAGE_CONTACT})
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Directories as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL ${VETSI_COMPONENTS})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VETSI_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE vetsi)
set(CPACK_DEBIAN_VETSI_PACKAGE_NAME vetsi)
set(CPACK_DEBIAN_VETSI_PACKAGE_SECTION utils)
# The first line of a description is the package's summary. (No double quotes:
# they would not survive the way into CPack's configuration.)
set(CPACK_DEBIAN_VETSI_DESCRIPTION [[asks for two numbers and writes the larger
vetsi asks for two numbers (Zadej 2 cisla), reads two real numbers and writes
the larger one with three decimals (vetsi je). Numbers are read and written
with the exact step-by-step arithmetic of the x87 80-bit extended format, done
in software, so that the program writes the same bytes on every CPU.
vetsi-realtext reads, writes and compares files of numbers the same way: what
the legacy program would have read or written for each line, and where a new
system's values differ from a report that it printed.]])
set(CPACK_DEBIAN_VETSI-DEV_PACKAGE_NAME vetsi-dev)
set(CPACK_DEBIAN_VETSI-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_VETSI-DEV_DESCRIPTION [[exact x87 extended real-number text conversion (C++ library)
vetsi::realtext reads decimal text into an 80-bit extended value and writes
values in fixed or scientific notation, with the x87 unit's step-by-step
arithmetic done in software: the same bits on every CPU, compiler and flag set.
This package holds the headers, the library, its CMake package (vetsi) and
its pkg-config file (vetsi-realtext).]])
# The program is linked statically and depends on no package; lintian's note
# on that is answered in its overrides, which go into the package (an install
# of the component) and not into a plain `make install`. Where it could not
# be, the shared libraries it needs are found by dpkg-shlibdeps.
if(NOT VETSI_HAVE_STATIC_RUNTIME)
  set(CPACK_DEBIAN_VETSI_PACKAGE_SHLIBDEPS ON)
elseif(NOT WIN32)
  install(FILES cmake/lintian/vetsi DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          COMPONENT vetsi EXCLUDE_FROM_ALL)
endif()
# A shared library's run-time files go into a package of their own, named by
# its SONAME, which vetsi-dev then needs in the same version. Its control
# files are the shlibs file, which tells dpkg-shlibdeps which package a program
# linked with the library needs, and the ldconfig trigger. CPack would write
# maintainer scripts that call ldconfig instead, for every package whose
# libraries it inspects for their dependencies (SHLIBDEPS); so that is done
# at packaging time by cmake/cpack_project.cmake.
if(BUILD_SHARED_LIBS)
  string(TOUPPER ${VETSI_RUNTIME_COMPONENT} runtime)
  set(CPACK_DEBIAN_${runtime}_PACKAGE_NAME ${VETSI_RUNTIME_COMPONENT})
  set(CPACK_DEBIAN_${runtime}_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_${runtime}_DESCRIPTION [[exact x87 extended real-number text conversion (shared library)
The shared library of vetsi::realtext, which reads decimal text into an 80-bit
extended value and writes values in fixed or scientific notation with the x87
unit's step-by-step arithmetic done in software.]])
  set(CPACK_DEBIAN_VETSI-DEV_PACKAGE_DEPENDS "${VETSI_RUNTIME_COMPONENT} (= ${PROJECT_VERSION})")
  set(control ${PROJECT_BINARY_DIR}/deb-control)
  file(WRITE ${control}/shlibs "libvetsi_realtext ${PROJECT_VERSION_MAJOR} ${VETSI_RUNTIME_COMPONENT} (>= ${PROJECT_VERSION})\n")
  file(WRITE ${control}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_${runtime}_PACKAGE_CONTROL_EXTRA ${control}/shlibs ${control}/triggers)
  set(CPACK_VETSI_RUNTIME_PACKAGE ${runtime})
  set(CPACK_VETSI_WORK_DIR ${PROJECT_BINARY_DIR}/shlibdeps)
  set(CPACK_VETSI_BUILD_DIR ${PROJECT_BINARY_DIR})
  file(GENERATE OUTPUT ${CPACK_VETSI_WORK_DIR}/library.cmake
       CONTENT "set(library \"$<TARGET_FILE:vetsi_realtext>\")\n")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
endif()

include(CPack)
