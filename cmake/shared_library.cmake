# With BUILD_SHARED_LIBS the conversion library is built a second time, as the
# shared library libvetsi_realtext.so.<major>, from the sources and settings of
# the static one; that is the one installed then. The program and the tests
# keep linking the static archive: the program starts without the dynamic
# loader, and the tests reach functions the shared library does not export.
#
# Only the interface marked VETSI_REALTEXT_API is exported. The standard
# library's templates that the library instantiates would still be exported,
# by their own visibility; the version script keeps them local as well, so that
# the symbol table holds namespace vetsi and nothing else.
if(NOT BUILD_SHARED_LIBS)
  return()
endif()

add_library(vetsi_realtext_shared SHARED)
foreach(property SOURCES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                 COMPILE_OPTIONS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  get_target_property(value vetsi_realtext ${property})
  if(value)
    set_property(TARGET vetsi_realtext_shared PROPERTY ${property} "${value}")
  endif()
endforeach()
set_target_properties(vetsi_realtext_shared PROPERTIES
  OUTPUT_NAME vetsi_realtext
  EXPORT_NAME realtext
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
if(WIN32)
  target_compile_definitions(vetsi_realtext_shared PRIVATE VETSI_REALTEXT_BUILDING_DLL)
else()
  include(CheckLinkerFlag)
  set(version_script ${PROJECT_SOURCE_DIR}/cmake/vetsi_realtext.map)
  check_linker_flag(CXX "-Wl,--version-script=${version_script}" VETSI_HAVE_VERSION_SCRIPT)
  if(VETSI_HAVE_VERSION_SCRIPT)
    target_link_options(vetsi_realtext_shared PRIVATE "-Wl,--version-script=${version_script}")
    set_property(TARGET vetsi_realtext_shared APPEND PROPERTY LINK_DEPENDS ${version_script})
  endif()
endif()
