# Cross-build for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64), statically linked, so that hexorium.exe and the test
# programs need no DLL of the compiler's. Programs built here run under Wine:
# ctest and the test discovery start them through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
# The posix variant: its standard library has std::thread and std::mutex.
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_prefix}-g++-posix ${mingw_prefix}-g++ REQUIRED)
# GoogleTest's own project enables C as well.
find_program(CMAKE_C_COMPILER NAMES ${mingw_prefix}-gcc-posix ${mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian 12 installs the 64-bit loader as /usr/lib/wine/wine64 and puts only
# the wrapper "wine" on the PATH; later releases put wine64 there too.
find_program(HEXORIUM_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(HEXORIUM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HEXORIUM_WINE})
endif()
