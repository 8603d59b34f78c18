# Cross build for 32-bit Windows with Debian's mingw-w64 (i686-w64-mingw32): the compilers, the
# target's own root for headers and libraries, and zlib from libz-mingw-w64-dev linked
# statically, so that the module imports nothing but Windows system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(OMBRIX_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${OMBRIX_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OMBRIX_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${OMBRIX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OMBRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static archive, not the import library of zlib1.dll.
set(ZLIB_INCLUDE_DIR /usr/${OMBRIX_MINGW_TRIPLE}/include CACHE PATH "zlib headers")
set(ZLIB_LIBRARY /usr/${OMBRIX_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "zlib, static")

# Programs of the cross build run under Wine.
find_program(OMBRIX_WINE wine)
if(OMBRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBRIX_WINE})
endif()
