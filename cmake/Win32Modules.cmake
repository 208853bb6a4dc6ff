# ovx_add_module for the Windows build: a PE DLL, or a GUI EXE when the file
# name ends in .EXE, linked with the module-definition file, so the linker
# exports exactly what it lists. A module without sources of its own (its
# resources come from ovx_add_resources) is resource-only: no entry point, no
# C library, no imports.
#
# Every module is recorded in OVX_MODULE_TARGETS with its file name, kind and
# .def file; the top level writes them to modules.txt for the PE check.
function(ovx_add_module target)
  cmake_parse_arguments(M "" "FILE;DEF" "SOURCES;LIBS" ${ARGN})
  if(M_FILE MATCHES "\\.[Ee][Xx][Ee]$")
    set(kind exe)
    add_executable(${target} WIN32 ${M_SOURCES})
  else()
    set(kind dll)
    add_library(${target} SHARED ${M_SOURCES})
  endif()
  # DLLs are marked GUI as well, as Windows linkers mark them. Only what the .def
  # file lists is exported: ld would export every symbol of a DLL whose .def lists none.
  target_link_options(${target} PRIVATE -Wl,--subsystem,windows -Wl,--exclude-all-symbols)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".a" OUTPUT_NAME ${M_FILE}
    RUNTIME_OUTPUT_DIRECTORY ${OVX_MODULE_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(def "")
  if(M_DEF)
    set(def ${CMAKE_CURRENT_SOURCE_DIR}/${M_DEF})
    set(ld_def ${CMAKE_CURRENT_BINARY_DIR}/${target}.ld.def)
    add_custom_command(OUTPUT ${ld_def}
      COMMAND ${CMAKE_COMMAND} -DDEF=${def} -DOUT=${ld_def} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DefForMinGW.cmake
      DEPENDS ${def} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DefForMinGW.cmake)
    add_custom_target(${target}_def DEPENDS ${ld_def})
    add_dependencies(${target} ${target}_def)
    target_link_options(${target} PRIVATE ${ld_def} -Wl,--enable-stdcall-fixup)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ld_def})
  endif()
  if(M_SOURCES)
    target_link_libraries(${target} PRIVATE ovxhost ${M_LIBS})
  else()
    target_link_options(${target} PRIVATE -nostdlib -Wl,--entry=0)  # entry 0: none
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  endif()
  set_target_properties(${target} PROPERTIES OVX_FILE ${M_FILE} OVX_KIND ${kind} OVX_DEF "${def}")
  set_property(GLOBAL APPEND PROPERTY OVX_MODULE_TARGETS ${target})
endfunction()

# modules.txt: one line per module, "<file name> <dll|exe> <def file or ->", for scripts/check_pe.py.
function(ovx_write_module_list)
  get_property(targets GLOBAL PROPERTY OVX_MODULE_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(file ${target} OVX_FILE)
    get_target_property(kind ${target} OVX_KIND)
    get_target_property(def ${target} OVX_DEF)
    if(NOT def)
      set(def "-")
    endif()
    string(APPEND text "${file}\t${kind}\t${def}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/modules.txt CONTENT "${text}" @ONLY)
endfunction()
