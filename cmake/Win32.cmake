# Build settings of the Windows build (OVX_WIN32, from cmake/Win32Toolchain.cmake):
# the real Windows headers of mingw-w64, 32-bit PE files, no hosted Win32 subset.
if(NOT CMAKE_CXX_COMPILER MATCHES "mingw32")
  message(FATAL_ERROR "OVX_WIN32 builds with the mingw-w64 toolchain: -DCMAKE_TOOLCHAIN_FILE=cmake/Win32Toolchain.cmake")
endif()
enable_language(RC)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "" FORCE)
endif()

# The same warnings and definitions as the hosted build; the resource compiler gets the definitions only.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-Wno-cast-function-type>)
add_compile_definitions(NOMINMAX)
# Windows 95 is the target system: the headers declare nothing newer.
add_compile_definitions($<$<COMPILE_LANGUAGE:C,CXX>:WINVER=0x0400> $<$<COMPILE_LANGUAGE:C,CXX>:_WIN32_WINDOWS=0x0400>
                        $<$<COMPILE_LANGUAGE:C,CXX>:_WIN32_IE=0x0300>)
# Every PE file stands alone: no libgcc, libstdc++ or winpthread DLL beside it.
add_link_options(-static-libgcc -static-libstdc++ -static)
# Shipped files carry no symbols.
add_link_options(-s)
# Modules link only the system libraries they name (ovxhost below), not CMake's default list.
set(CMAKE_C_STANDARD_LIBRARIES "")
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# Deliverables compile against the toolchain's own <windows.h>: the hosted headers are never on the path.
set(OVX_WIN32_INCLUDE "")
# Where the build collects every PE file under its Windows name.
set(OVX_MODULE_DIR ${CMAKE_BINARY_DIR}/modules)
file(MAKE_DIRECTORY ${OVX_MODULE_DIR})
set(OVX_EMULATOR "" CACHE INTERNAL "")

# What deliverables link as "the host": Windows' own system libraries, and the
# interface ids (IID_IUnknown ...), which are static data, not imports.
add_library(ovxhost INTERFACE)
target_link_libraries(ovxhost INTERFACE kernel32 user32 gdi32 advapi32 comctl32 shell32 uuid)
# The hosted headers' target is empty here: the toolchain's headers are always on the path.
add_library(win32_headers INTERFACE)

function(ovx_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endfunction()
