# Shared part of the Windows cross toolchains: Debian's MinGW-w64 compilers of
# the posix thread model (GoogleTest needs its threads), named
# <VETSI_MINGW_TRIPLE>-g++-posix. Everything is linked statically, so that an
# executable needs only the system's DLLs. Tests run under Wine
# (tools/wine-run), in a Wine prefix of the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VETSI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VETSI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VETSI_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VETSI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tools/wine-run
    ${CMAKE_BINARY_DIR}/wineprefix)

set(VETSI_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from source" FORCE)
set(VETSI_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
