# cmake -DSOURCE_DIR= -DWORK_DIR= -DCXX= -DMAKE= -P upward_include.cmake
#
# Each case is the build directory that compiles a source, the source, and an
# include that its module may not make. The source compiles as it is; with the include added
# after its own includes, it must fail on that include and on nothing else.
set(cases
  # Upwards: the console streams below the dialogue, the error layer below them.
  "src/console console_stream.cpp dialogue/dialogue.h"
  "src/error_layer error_layer.cpp console/io_status.h"
  # Sideways: the platform uses no other module.
  "src/platform resume_rule.cpp errors/error_kinds.h"
  # Into the platform: its system's folder is its own.
  "src/dialogue dialogue.cpp posix_platform.h"
  # Across the line: the library uses nothing of the program's, and the
  # program nothing of the library's private folders.
  "src extended/extended.cpp process/process.h"
  "src/console io_status.cpp core.h"
  # Down only: the arithmetic knows nothing of the text conversions built on it.
  "src extended/extended.cpp scale_steps.h"
  # A module's own header, outside its include/ folder, is its alone.
  "src/dialogue dialogue.cpp last_resort_text.h")

set(source ${WORK_DIR}/source)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${source})
file(COPY ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/cmake ${SOURCE_DIR}/include
     ${SOURCE_DIR}/src ${SOURCE_DIR}/bindings ${SOURCE_DIR}/man DESTINATION ${source})
# Not optimised and not linked statically: nothing here is run or linked.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G "Unix Makefiles"
    -DCMAKE_MAKE_PROGRAM=${MAKE} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug
    -DVETSI_BUILD_TESTS=OFF -DVETSI_BUILD_BENCH=OFF -DVETSI_INSTALL=OFF
    -DVETSI_STATIC_PROGRAM=OFF
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the scratch copy did not configure:\n${out}")
endif()

# The command-line tool uses the library alone, none of the program's modules
# (where CLI11 is there to build it).
if(EXISTS ${build}/src/realtext_cli/Makefile)
  list(APPEND cases "src/realtext_cli commands.cpp console/console_stream.h")
endif()

# Compiles one source through its directory's Makefile; sets rc and out. Its
# object goes first: the source is written again within the second of its
# first compile, which make, going by times, could take for up to date.
macro(compile directory file)
  file(GLOB_RECURSE objects ${build}/${directory}/CMakeFiles/*/${file}.o)
  if(objects)
    file(REMOVE ${objects})
  endif()
  execute_process(COMMAND ${MAKE} -C ${build}/${directory} ${file}.o
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
endmacro()

foreach(case IN LISTS cases)
  string(REPLACE " " ";" case "${case}")
  list(GET case 0 directory)
  list(GET case 1 file)
  list(GET case 2 header)
  set(path ${source}/${directory}/${file})
  compile(${directory} ${file})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${directory}/${file} does not compile as it is:\n${out}")
  endif()

  file(READ ${path} original)
  string(REGEX MATCHALL "#include [^\n]*\n" includes "${original}")
  list(GET includes -1 last)
  string(FIND "${original}" "${last}" at REVERSE)
  string(LENGTH "${last}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${original}" 0 ${at} head)
  string(SUBSTRING "${original}" ${at} -1 tail)
  file(WRITE ${path} "${head}#include \"${header}\"\n${tail}")
  compile(${directory} ${file})
  file(WRITE ${path} "${original}")
  string(REGEX REPLACE "[.]" "[.]" pattern "${file}:[0-9]+:[0-9]+: fatal error: '?${header}'?:? ")
  if(rc EQUAL 0)
    message(FATAL_ERROR "${directory}/${file} compiled with #include \"${header}\"")
  elseif(NOT out MATCHES "${pattern}(No such file|file not found)")
    message(FATAL_ERROR "${directory}/${file} with #include \"${header}\" failed otherwise:\n${out}")
  endif()
  message(STATUS "${directory}/${file}: #include \"${header}\" is refused")
endforeach()
