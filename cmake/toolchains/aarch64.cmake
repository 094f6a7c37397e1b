# Cross build for aarch64 (little-endian, 64-bit), run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VETSI_CROSS_TRIPLE aarch64-linux-gnu)
set(VETSI_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
