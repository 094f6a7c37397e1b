# Cross build for 32-bit Windows (x86). Wine here runs only 64-bit programs:
# this build is compiled and linked, not run.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VETSI_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
