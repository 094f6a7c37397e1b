# With BUILD_SHARED_LIBS, vetsi_realtext is the shared library
# libvetsi_realtext.so.<major>. Its objects are also those of
# vetsi_extended_internal and vetsi_realtext_internal, which the program and
# the tests link statically: the program starts without the dynamic loader,
# and the tests reach functions the shared library does not export. So the
# objects are compiled as a shared library needs them, position-independent
# and with every symbol hidden but the interface marked VETSI_REALTEXT_API;
# static linking ignores both.
#
# The standard library's templates that the library instantiates would still
# be exported, by their own visibility; the version script keeps them local as
# well, so that the symbol table holds namespace vetsi, the C interface and
# nothing else.
#
# vetsi_shared_library(LIBRARY OBJECTS...): the targets OBJECTS compiled for
# LIBRARY, the shared library made of them. A static build's tests make one
# more of the same kind, to hold the C interface to what the shared library
# exports.
function(vetsi_shared_library library)
  set_target_properties(${ARGN} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    foreach(objects IN LISTS ARGN)
      target_compile_definitions(${objects} PRIVATE VETSI_REALTEXT_BUILDING_DLL)
    endforeach()
    return()
  endif()
  include(CheckLinkerFlag)
  set(version_script ${PROJECT_SOURCE_DIR}/cmake/vetsi_realtext.map)
  check_linker_flag(CXX "-Wl,--version-script=${version_script}" VETSI_HAVE_VERSION_SCRIPT)
  if(VETSI_HAVE_VERSION_SCRIPT)
    target_link_options(${library} PRIVATE "-Wl,--version-script=${version_script}")
    set_property(TARGET ${library} APPEND PROPERTY LINK_DEPENDS ${version_script})
  endif()
endfunction()

if(BUILD_SHARED_LIBS)
  vetsi_shared_library(vetsi_realtext vetsi_extended_internal vetsi_realtext_internal)
endif()
