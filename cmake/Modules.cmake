# ovx_add_module(<target> FILE <Windows file name> [DEF <file.def>] [DELIVERABLE] SOURCES ... [LIBS ...])
#
# A module is what Windows would load as a DLL or start as an EXE: here an ELF
# shared object whose file name is the Windows name, collected in
# OVX_MODULE_DIR so the station can install it where an installation puts it.
# With a .def file only the names under EXPORTS (decorations stripped) leave
# the module, as with a Windows linker; DllMain and WinMain are always visible
# to the loader. A DELIVERABLE module is compiled as deliverable code (cmake/Layers.cmake): the Win32 headers
# only, the host library for its symbols; the others (stand-ins, test modules) see the control API too.
# The Windows build links PE files instead (Win32Modules.cmake).
if(OVX_WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/Win32Modules.cmake)
  return()
endif()

function(ovx_add_module target)
  cmake_parse_arguments(M "DELIVERABLE" "FILE;DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${M_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${OVX_MODULE_DIR})
  if(M_DELIVERABLE)
    ovx_deliverable(${target})
  else()
    target_link_libraries(${target} PRIVATE ovxhost)
  endif()
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  if(M_DEF)
    set(def ${CMAKE_CURRENT_SOURCE_DIR}/${M_DEF})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    add_custom_command(OUTPUT ${script}
      COMMAND ${CMAKE_COMMAND} -DDEF=${def} -DOUT=${script} -P ${CMAKE_SOURCE_DIR}/cmake/DefToVersionScript.cmake
      DEPENDS ${def} ${CMAKE_SOURCE_DIR}/cmake/DefToVersionScript.cmake)
    add_custom_target(${target}_exports DEPENDS ${script})
    add_dependencies(${target} ${target}_exports)
    target_link_options(${target} PRIVATE -Wl,--version-script=${script})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
  set_property(GLOBAL APPEND PROPERTY OVX_MODULE_TARGETS ${target})
endfunction()
