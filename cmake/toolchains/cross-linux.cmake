# Shared part of the cross toolchains: a Debian cross compiler named
# <VETSI_CROSS_TRIPLE>-g++, its sysroot under /usr/<triple>, and qemu-user to run
# what it builds. The binaries are linked statically so that qemu needs no
# sysroot at run time and a test can be run by hand as `qemu-<cpu> ./test`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VETSI_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VETSI_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${VETSI_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# CTest and test discovery run every test executable through qemu.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VETSI_CROSS_QEMU})

# No GoogleTest package exists for the target: build it from Debian's sources.
set(VETSI_GTEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from source" FORCE)
set(VETSI_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
