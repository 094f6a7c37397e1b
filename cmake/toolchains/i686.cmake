# Cross build for i686 (little-endian, 32-bit), run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VETSI_CROSS_TRIPLE i686-linux-gnu)
set(VETSI_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
