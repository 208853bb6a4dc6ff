# The Windows build: the deliverables compiled against Debian's mingw-w64
# headers (never platform/include) and linked as 32-bit PE files.
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/Win32Toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OVX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${OVX_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${OVX_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${OVX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OVX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The top-level CMakeLists then builds only the deliverables and their resource modules.
set(OVX_WIN32 ON CACHE BOOL "Build the deliverables as Windows PE files" FORCE)
