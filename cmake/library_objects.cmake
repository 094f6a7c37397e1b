# vetsi_library_objects(NAME): the library's two parts, vetsi_extended_internal
# and vetsi_realtext_internal, compiled again as one OBJECT library NAME, for a
# shared library that holds them whatever this build's own library is (the one
# beside a static build's archive, the Java binding's JNI library):
# position-independent and with every symbol hidden but those marked for
# export. The parts' private header folders hold different names, so each
# source keeps its own part's include path.
function(vetsi_library_objects name)
  set(sources)
  set(includes)
  foreach(part extended realtext)
    get_target_property(part_sources vetsi_${part}_internal SOURCES)
    list(APPEND sources ${part_sources})
    list(APPEND includes $<TARGET_PROPERTY:vetsi_${part}_internal,INCLUDE_DIRECTORIES>)
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PRIVATE ${includes})
  target_link_libraries(${name} PRIVATE vetsi_common)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
