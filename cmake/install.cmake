# What `cmake --install` puts in place, at the GNUInstallDirs locations, in two
# components: `vetsi`, the program and the command-line tool vetsi-realtext
# with their gzipped manual pages; `vetsi-dev`, the conversion library with
# its headers, its CMake package and its pkg-config file (and a third for a shared library, below). The packages
# follow the same split. As a part of another project, vetsi installs the
# library's components alone.
include(CMakePackageConfigHelpers)

# The shared library's run-time files (libvetsi_realtext.so.<major>...) form a
# component of their own, as Debian names it; its link name goes with the
# rest of vetsi-dev.
if(BUILD_SHARED_LIBS)
  set(VETSI_RUNTIME_COMPONENT libvetsi-realtext${PROJECT_VERSION_MAJOR})
else()
  set(VETSI_RUNTIME_COMPONENT vetsi-dev)
endif()
# The components this build installs, one package each.
set(VETSI_COMPONENTS vetsi-dev)
if(BUILD_SHARED_LIBS)
  list(APPEND VETSI_COMPONENTS ${VETSI_RUNTIME_COMPONENT})
endif()
if(TARGET vetsi)
  list(APPEND VETSI_COMPONENTS vetsi)
endif()
set(VETSI_PACKAGE_CONTACT "vetsi maintainers <maintainers@vetsi.invalid>"
    CACHE STRING "The packages' maintainer: a role address")

# Each component carries the licence and the changelog (made from
# CHANGELOG.md) under share/doc/<component>, which is where a Debian package
# of that name must have them; the licence must go with every copy. The
# copyright file is in Debian's machine-readable format, made from LICENSE so
# that the text exists once. Compressed files are made at the most compression and without a time
# stamp, so that they come out the same from every build.
find_program(VETSI_GZIP gzip REQUIRED)
function(vetsi_gzip file)
  execute_process(COMMAND ${VETSI_GZIP} -9nc ${file} OUTPUT_FILE ${file}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])" _ "${licence}")
set(VETSI_COPYRIGHT "${CMAKE_MATCH_1}")
# The paragraphs after the copyright line: each line indented by one space, an
# empty one written " .".
string(REPLACE "\n\n" "\n.\n" licence "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " VETSI_LICENCE_TEXT " ${licence}")
set(doc ${PROJECT_BINARY_DIR}/doc)
configure_file(cmake/copyright.in ${doc}/copyright @ONLY)
include(cmake/debian_changelog.cmake)
vetsi_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${doc}/changelog "${VETSI_PACKAGE_CONTACT}"
                       ${PROJECT_VERSION})
vetsi_gzip(${doc}/changelog)
foreach(component IN LISTS VETSI_COMPONENTS)
  install(FILES ${doc}/copyright ${doc}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} COMPONENT ${component})
endforeach()

# What the install needs built, and no test: `make install` builds this.
add_custom_target(installables)
add_dependencies(installables vetsi_realtext)
if(TARGET vetsi)
  add_dependencies(installables vetsi)
  install(TARGETS vetsi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vetsi)
  vetsi_gzip(${VETSI_MANUAL_PAGE})
  install(FILES ${VETSI_MANUAL_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT vetsi)
endif()
# The command-line tool for files of numbers goes with the program.
if(TARGET vetsi-realtext)
  add_dependencies(installables vetsi-realtext)
  install(TARGETS vetsi-realtext RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vetsi)
  vetsi_gzip(${VETSI_REALTEXT_MANUAL_PAGE})
  install(FILES ${VETSI_REALTEXT_MANUAL_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT vetsi)
endif()

set(cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vetsi)
install(TARGETS vetsi_realtext EXPORT vetsiTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT vetsi-dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${VETSI_RUNTIME_COMPONENT}
                NAMELINK_COMPONENT vetsi-dev
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${VETSI_RUNTIME_COMPONENT}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# A static build's shared library, beside the archive, with its SONAME links:
# for `make install`, a component of its own that the static build's packages
# leave out (the shared build's packages carry the shared library).
if(TARGET vetsi_realtext_shared)
  set(VETSI_SHARED_BESIDE_COMPONENT libvetsi-realtext${PROJECT_VERSION_MAJOR})
  add_dependencies(installables vetsi_realtext_shared)
  install(TARGETS vetsi_realtext_shared
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${VETSI_SHARED_BESIDE_COMPONENT}
                  NAMELINK_COMPONENT ${VETSI_SHARED_BESIDE_COMPONENT})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vetsi ${PROJECT_BINARY_DIR}/include/vetsi
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT vetsi-dev)
install(EXPORT vetsiTargets NAMESPACE vetsi:: DESTINATION ${cmake_package_dir}
        COMPONENT vetsi-dev)
configure_package_config_file(cmake/vetsiConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vetsiConfig.cmake INSTALL_DESTINATION ${cmake_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vetsiConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vetsiConfig.cmake ${PROJECT_BINARY_DIR}/vetsiConfigVersion.cmake
        DESTINATION ${cmake_package_dir} COMPONENT vetsi-dev)

# The pkg-config file finds the prefix from its own place, so that it stays
# right wherever the tree is installed (`--prefix`, DESTDIR, a package).
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH VETSI_PC_PREFIX /root/${pkgconfig_dir} /root)
string(REGEX REPLACE "/$" "" VETSI_PC_PREFIX "\${pcfiledir}/${VETSI_PC_PREFIX}")
# The C++ run time that the library needs, which a C program's link does not
# bring: the C++ compiler's own libraries less the C ones (-lstdc++ -lm with
# GCC). Linking the archive needs them, so a static build names them in Libs:
# `cc app.c $(pkg-config --cflags --libs vetsi-realtext)` links as it is (and
# where the shared library lies beside the archive and is taken, they are
# harmless). A shared library brings them itself: a shared build names them
# in Libs.private, for `pkg-config --static`.
set(runtime_libraries "")
foreach(library IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(NOT library MATCHES "^(c|gcc|gcc_s|gcc_eh|pthread)$" AND NOT library MATCHES "^-")
    string(APPEND runtime_libraries " -l${library}")
  endif()
endforeach()
set(VETSI_PC_LIBS "")
set(VETSI_PC_LIBS_PRIVATE "")
if(BUILD_SHARED_LIBS)
  set(VETSI_PC_LIBS_PRIVATE "${runtime_libraries}")
else()
  set(VETSI_PC_LIBS "${runtime_libraries}")
endif()
configure_file(cmake/vetsi-realtext.pc.in ${PROJECT_BINARY_DIR}/vetsi-realtext.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vetsi-realtext.pc DESTINATION ${pkgconfig_dir}
        COMPONENT vetsi-dev)
