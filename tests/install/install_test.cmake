# Installs the project into a scratch prefix and uses what was installed as a
# user would: the program with its manual page, and the library through its
# CMake package and through pkg-config.
#
# KIND static: installs the build tree BUILD_DIR, component by component.
# KIND shared: makes its own build of PROJECT_DIR with BUILD_SHARED_LIBS and
#   installs its library's components (run time, development); the shared
#   library must export nothing but the names of the public headers.
# Both install stripped, as `make install` does: the program and the shared
# library keep no symbol table.
# Further arguments: WORK_DIR, CXX, CC (a C compiler, for the C consumer; may
# be empty), FLAGS (compile and link flags the library
# was built with), SANITIZE, STATIC_PROGRAM (the program is linked statically),
# VERSION, NM, OBJDUMP, STANDARDS (the C++ standards the consumer is built in,
# separated by commas).
# Steps that need groff or pkg-config say so and are left out where the tool is
# missing.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK_DIR}")
set(stage "${WORK_DIR}/stage")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  got      [${actual}]\n  expected [${expected}]")
  endif()
endfunction()

# The one file of the stage that matches PATTERN.
function(find_installed variable pattern)
  file(GLOB_RECURSE found "${stage}/${pattern}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ${pattern} in ${stage}, found: ${found}")
  endif()
  set(${variable} "${found}" PARENT_SCOPE)
endfunction()

# Installs COMPONENT of TREE and checks the files it put in place: each one,
# relative to the stage, matches one of the PATTERNS, and each pattern matches
# at least one.
function(install_component tree component)
  run("${CMAKE_COMMAND}" --install "${tree}" --prefix "${stage}" --component ${component} --strip)
  file(STRINGS "${tree}/install_manifest_${component}.txt" installed)
  foreach(pattern IN LISTS ARGN)
    list(LENGTH installed before)
    list(FILTER installed EXCLUDE REGEX "^${stage}/${pattern}$")
    list(LENGTH installed after)
    if(before EQUAL after)
      message(FATAL_ERROR "${component} installs no ${pattern}")
    endif()
  endforeach()
  expect_equal("files of ${component} outside their place" "${installed}" "")
endfunction()

# A file that holds no symbol table: what `nm` says of a stripped binary.
function(expect_stripped file)
  execute_process(COMMAND "${NM}" "${file}" OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT out MATCHES "no symbols")
    message(FATAL_ERROR "${file} is not stripped")
  endif()
endfunction()

# The consumer against the stage, in each of the STANDARDS: through
# find_package, then (where pkg-config is) as one file compiled with the flags
# of vetsi-realtext.pc, and a C program compiled by the C compiler with those
# flags. Each must run, and be linked with the shared library exactly when
# SHARED.
function(check_consumers shared_library)
  set(consumer "${CMAKE_CURRENT_LIST_DIR}/consumer")
  set(build "${WORK_DIR}/consumer")
  string(REPLACE "," ";" standards "${STANDARDS}")
  set(programs "")
  # A second argument, PKG_CONFIG_ONLY, leaves the CMake package's consumers out.
  if(NOT ARGV1 STREQUAL "PKG_CONFIG_ONLY")
    run("${CMAKE_COMMAND}" -S "${consumer}" -B "${build}" -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}" "-DCMAKE_PREFIX_PATH=${stage}"
        "-DVETSI_VERSION=${VERSION}" "-DVETSI_CONSUMER_STANDARDS=${STANDARDS}")
    run("${CMAKE_COMMAND}" --build "${build}")
    foreach(standard IN LISTS standards)
      list(APPEND programs "${build}/consumer${standard}")
    endforeach()
  endif()
  file(MAKE_DIRECTORY "${build}")

  find_program(PKG_CONFIG NAMES pkg-config pkgconf)
  if(PKG_CONFIG)
    find_installed(pc "*/pkgconfig/vetsi-realtext.pc")
    get_filename_component(pc_dir "${pc}" DIRECTORY)
    set(pkg_config "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}" "${PKG_CONFIG}")
    execute_process(COMMAND ${pkg_config} --modversion vetsi-realtext OUTPUT_VARIABLE version
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    expect_equal("pkg-config version" "${version}" "${VERSION}")
    execute_process(COMMAND ${pkg_config} --cflags --libs vetsi-realtext
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    expect_equal("pkg-config --cflags --libs" "${result}" 0)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    separate_arguments(extra UNIX_COMMAND "${FLAGS}")
    foreach(standard IN LISTS standards)
      set(program "${build}/consumer_pc${standard}")
      run("${CXX}" -std=c++${standard} ${extra} "${consumer}/main.cpp" -o "${program}" ${flags})
      list(APPEND programs "${program}")
    endforeach()
  else()
    message(STATUS "skipped: pkg-config not found: the consumer through vetsi-realtext.pc is left out")
  endif()

  # A C program, compiled by the C compiler with the .pc file's flags alone.
  if(PKG_CONFIG AND CC)
    set(program "${build}/consumer_c")
    run("${CC}" ${extra} "${consumer}/app.c" -o "${program}" ${flags})
    list(APPEND programs "${program}")
  elseif(PKG_CONFIG)
    message(STATUS "no C compiler: the C consumer through vetsi-realtext.pc is left out")
  endif()

  get_filename_component(library_dir "${shared_library}" DIRECTORY)
  foreach(program IN LISTS programs)
    run("${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${library_dir}" "${program}")
    execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE headers)
    set(needed "")
    if(headers MATCHES "NEEDED +(libvetsi_realtext[^\n ]*)")
      set(needed "${CMAKE_MATCH_1}")
    endif()
    set(soname "")
    if(shared_library)
      get_filename_component(soname "${shared_library}" NAME)
    endif()
    expect_equal("the shared library that ${program} needs" "${needed}" "${soname}")
  endforeach()
endfunction()

# Every symbol the shared library exports is in namespace vetsi (or is the
# type information or virtual table of one of its classes) or a function of
# the C interface, named vetsi_..., and its name is one that the public
# headers declare.
function(check_exports library)
  execute_process(COMMAND "${NM}" -D -C --defined-only "${library}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE result)
  expect_equal("nm ${library}" "${result}" 0)
  file(GLOB headers "${stage}/include/vetsi/*.h")
  set(declared "")
  foreach(header IN LISTS headers)
    file(READ "${header}" text)
    string(APPEND declared "${text}")
  endforeach()
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(exported 0)
  foreach(line IN LISTS symbols)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "^[0-9a-f]* +[A-Za-z] +" "" name "${line}")
    string(REGEX REPLACE "^(typeinfo name for|typeinfo for|vtable for) " "" name "${name}")
    if(NOT name MATCHES "^(vetsi::|vetsi_[a-z0-9_]+$)")
      message(FATAL_ERROR "${library} exports a name outside namespace vetsi: ${line}")
    endif()
    # The unqualified name: up to its arguments, template arguments or ABI tag.
    string(REGEX MATCH "^[^(<[]*" head "${name}")
    string(REGEX REPLACE "^.*::" "" unqualified "${head}")
    string(FIND "${declared}" "${unqualified}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${library} exports ${name}, which no public header declares")
    endif()
    math(EXPR exported "${exported} + 1")
  endforeach()
  if(exported LESS 20)
    message(FATAL_ERROR "${library} exports only ${exported} symbols:\n${symbols}")
  endif()
endfunction()

if(KIND STREQUAL "static")
  # The lintian overrides answer the statically linked program; a program
  # linked otherwise (under the sanitizers) has none.
  set(overrides "")
  if(STATIC_PROGRAM)
    set(overrides share/lintian/overrides/vetsi)
  endif()
  # vetsi-realtext goes with the program where the build made it.
  set(tool "")
  if(REALTEXT_CLI)
    set(tool bin/vetsi-realtext share/man/man1/vetsi-realtext\\.1\\.gz)
  endif()
  install_component("${BUILD_DIR}" vetsi bin/vetsi share/man/man1/vetsi\\.1\\.gz
                    share/doc/vetsi/copyright share/doc/vetsi/changelog\\.gz ${overrides} ${tool})
  expect_stripped("${stage}/bin/vetsi")
  if(REALTEXT_CLI)
    expect_stripped("${stage}/bin/vetsi-realtext")
    file(WRITE "${WORK_DIR}/values" "1.5\n0x4014000000000000\n")
    execute_process(COMMAND "${stage}/bin/vetsi-realtext" write "${WORK_DIR}/values"
                    OUTPUT_VARIABLE out RESULT_VARIABLE status)
    expect_equal("the installed vetsi-realtext writes" "${status}:${out}" "0:   1.500\n   5.000\n")
  endif()
  install_component("${BUILD_DIR}" vetsi-dev include/vetsi/version\\.h include/vetsi/[a-z_]+\\.h
                    lib[^/]*/libvetsi_realtext\\.a lib[^/]*/cmake/vetsi/vetsi[A-Za-z-]*\\.cmake
                    lib[^/]*/pkgconfig/vetsi-realtext\\.pc share/doc/vetsi-dev/[a-z.]+)

  # The installed program runs the dialogue.
  file(WRITE "${WORK_DIR}/input" "3 5\n\n")
  execute_process(COMMAND "${stage}/bin/vetsi" INPUT_FILE "${WORK_DIR}/input"
                  OUTPUT_FILE "${WORK_DIR}/output" RESULT_VARIABLE status)
  # Compared as hexadecimal bytes: read as text, the line end would lose its CR.
  file(READ "${WORK_DIR}/output" out HEX)
  string(HEX "Zadej 2 cisla: vetsi je:    5.000\r\n" expected)
  expect_equal("the installed vetsi writes (hexadecimal)" "${out}" "${expected}")
  expect_equal("the installed vetsi's status" "${status}" 0)

  # The page is installed gzipped; read back, it is the page the build made.
  find_program(GZIP gzip REQUIRED)
  execute_process(COMMAND "${GZIP}" -dc "${stage}/share/man/man1/vetsi.1.gz"
                  OUTPUT_FILE "${WORK_DIR}/vetsi.1" RESULT_VARIABLE result)
  expect_equal("gzip -dc on the installed manual page" "${result}" 0)
  file(READ "${WORK_DIR}/vetsi.1" page)
  file(READ "${BUILD_DIR}/vetsi.1" built)
  expect_equal("the installed manual page" "${page}" "${built}")
  find_program(GROFF groff)
  if(GROFF)
    execute_process(COMMAND "${GROFF}" -man -ww -z "${WORK_DIR}/vetsi.1"
                    ERROR_VARIABLE warnings RESULT_VARIABLE result)
    expect_equal("groff on the installed manual page" "${result}${warnings}" "0")
  else()
    message(STATUS "skipped: groff not found: the installed manual page is not rendered")
  endif()
  check_consumers("")

  # Then the shared library that the static build makes beside the archive,
  # with its SONAME links: the same consumers, linked by the same flags, now
  # take the shared library, as the system's linker prefers it.
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  install_component("${BUILD_DIR}" libvetsi-realtext${major}
                    lib[^/]*/libvetsi_realtext\\.so lib[^/]*/libvetsi_realtext\\.so\\.${major}
                    lib[^/]*/libvetsi_realtext\\.so\\.${VERSION})
  find_installed(library "*/libvetsi_realtext.so.${VERSION}")
  expect_stripped("${library}")
  check_exports("${library}")
  foreach(link "libvetsi_realtext.so:libvetsi_realtext.so.${major}"
               "libvetsi_realtext.so.${major}:libvetsi_realtext.so.${VERSION}")
    string(REPLACE ":" ";" link "${link}")
    list(GET link 0 name)
    list(GET link 1 target)
    find_installed(path "*/${name}")
    file(READ_SYMLINK "${path}" points_to)
    expect_equal("${name} links to" "${points_to}" "${target}")
  endforeach()
  execute_process(COMMAND "${OBJDUMP}" -p "${library}" OUTPUT_VARIABLE headers)
  string(REGEX MATCH "SONAME +([^\n ]*)" _ "${headers}")
  expect_equal("the shared library's SONAME" "${CMAKE_MATCH_1}" "libvetsi_realtext.so.${major}")
  find_installed(soname "*/libvetsi_realtext.so.${major}")
  check_consumers("${soname}" PKG_CONFIG_ONLY)
elseif(KIND STREQUAL "shared")
  set(tree "${WORK_DIR}/tree")
  run("${CMAKE_COMMAND}" -S "${PROJECT_DIR}" -B "${tree}" -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_CXX_COMPILER=${CXX}" -DBUILD_SHARED_LIBS=ON "-DVETSI_SANITIZE=${SANITIZE}"
      -DVETSI_BUILD_TESTS=OFF -DVETSI_BUILD_BENCH=OFF)
  run("${CMAKE_COMMAND}" --build "${tree}" --target vetsi_realtext)
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  install_component("${tree}" libvetsi-realtext${major} lib[^/]*/libvetsi_realtext\\.so\\.${major}
                    lib[^/]*/libvetsi_realtext\\.so\\.${VERSION} share/doc/libvetsi-realtext${major}/[a-z.]+)
  install_component("${tree}" vetsi-dev include/vetsi/[a-z_]+\\.h lib[^/]*/libvetsi_realtext\\.so
                    lib[^/]*/cmake/vetsi/vetsi[A-Za-z-]*\\.cmake
                    lib[^/]*/pkgconfig/vetsi-realtext\\.pc share/doc/vetsi-dev/[a-z.]+)
  find_installed(library "*/libvetsi_realtext.so.${VERSION}")
  expect_stripped("${library}")
  check_exports("${library}")
  find_installed(soname "*/libvetsi_realtext.so.${major}")
  check_consumers("${soname}")
else()
  message(FATAL_ERROR "KIND must be static or shared")
endif()
