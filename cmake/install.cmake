# What `cmake --install` puts in place, at the GNUInstallDirs locations, in two
# components: `vetsi`, the program and its manual page; `vetsi-dev`, the
# conversion library with its headers, its CMake package and its pkg-config
# file (and a third for a shared library, below). The packages follow the same
# split.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# A shared library's run-time files (libvetsi_realtext.so.<major>...) form a
# component of their own, as Debian names it; its link name goes with the
# rest of vetsi-dev.
if(TARGET vetsi_realtext_shared)
  set(vetsi_installed_library vetsi_realtext_shared)
  set(VETSI_RUNTIME_COMPONENT libvetsi-realtext${PROJECT_VERSION_MAJOR})
else()
  set(vetsi_installed_library vetsi_realtext)
  set(VETSI_RUNTIME_COMPONENT vetsi-dev)
endif()
# What the install needs built, and no test: `make install` builds this.
add_custom_target(installables)
add_dependencies(installables vetsi ${vetsi_installed_library})

install(TARGETS vetsi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vetsi)
# The manual page carries the version.
set(VETSI_MANUAL_PAGE ${PROJECT_BINARY_DIR}/vetsi.1)
configure_file(man/vetsi.1.in ${VETSI_MANUAL_PAGE} @ONLY)
install(FILES ${VETSI_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT vetsi)

set(cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vetsi)
install(TARGETS ${vetsi_installed_library} EXPORT vetsiTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT vetsi-dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${VETSI_RUNTIME_COMPONENT}
                NAMELINK_COMPONENT vetsi-dev
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${VETSI_RUNTIME_COMPONENT}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vetsi DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT vetsi-dev)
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
configure_file(cmake/vetsi-realtext.pc.in ${PROJECT_BINARY_DIR}/vetsi-realtext.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vetsi-realtext.pc DESTINATION ${pkgconfig_dir}
        COMPONENT vetsi-dev)
