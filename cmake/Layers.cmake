# The layers the build enforces.
#
# Deliverable code is Win32 code: it is compiled against the hosted Win32 headers (`win32_headers`,
# platform/include) and its own folders' headers only, and links against the host library for its symbols
# alone ($<LINK_ONLY:ovxhost>), so an include of the control API (<host/...>) in deliverable code does not
# compile. Tests, stand-ins (outside/), station/, tools/ and bench/ link ovxhost itself and see host/ too.

# The folders whose targets are deliverable code (a test of one is a test).
set(OVX_DELIVERABLE_FOLDERS common monitor_page colour_page navigator tray_switcher thunk cad_driver)

# ovx_deliverable(<target>...): compiles the targets as deliverable code. A library passes the Win32 headers
# on to its users; a module keeps them to itself.
function(ovx_deliverable)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      target_link_libraries(${target} PUBLIC win32_headers $<LINK_ONLY:ovxhost>)
    else()
      target_link_libraries(${target} PRIVATE win32_headers $<LINK_ONLY:ovxhost>)
    endif()
    set_property(TARGET ${target} PROPERTY OVX_LAYER deliverable)
  endforeach()
endfunction()

# ovx_test_code(<target>...): a test program or test helper that lives in a deliverable folder (fuzz targets,
# seed makers); it may use the control API.
function(ovx_test_code)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY OVX_LAYER test)
  endforeach()
endfunction()

# The check, run once every folder is added: each target of a deliverable folder is a test or deliverable
# code, and deliverable code links nothing but the Win32 headers, the host library's symbols, other
# deliverable code and build-wide settings (OVX_LAYER build), and has no include folder of the platform's but platform/include. A new deliverable
# target that links ovxhost as a whole (and so sees host/) stops the configuration here.
function(_ovx_check_deliverable target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  if(NOT links)
    set(links "")
  endif()
  foreach(link IN LISTS links)
    # (::@ marks entries added from another folder.)
    if(link STREQUAL "win32_headers" OR link STREQUAL "$<LINK_ONLY:ovxhost>" OR link MATCHES "^::@")
      continue()
    endif()
    if(NOT TARGET ${link})
      message(FATAL_ERROR "Deliverable target ${target} links ${link}: deliverables link only win32_headers, "
                          "$<LINK_ONLY:ovxhost> and other deliverable targets.")
    endif()
    get_target_property(layer ${link} OVX_LAYER)
    if(NOT layer STREQUAL "deliverable" AND NOT layer STREQUAL "build")
      message(FATAL_ERROR "Deliverable target ${target} links ${link}, which is not deliverable code: "
                          "deliverables see only the Win32 headers and each other (cmake/Layers.cmake).")
    endif()
  endforeach()
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(folders ${target} ${property})
    foreach(folder IN LISTS folders)
      if(folder MATCHES "^${CMAKE_SOURCE_DIR}/platform(/|$)" AND NOT folder STREQUAL OVX_WIN32_INCLUDE)
        message(FATAL_ERROR "Deliverable target ${target} includes ${folder}: deliverables see only "
                            "${OVX_WIN32_INCLUDE} of the platform.")
      endif()
    endforeach()
  endforeach()
endfunction()

function(_ovx_check_folder dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(layer ${target} OVX_LAYER)
    if(type STREQUAL "UTILITY" OR layer STREQUAL "test")
      continue()
    endif()
    if(NOT layer STREQUAL "deliverable")
      message(FATAL_ERROR "Target ${target} in ${dir} is neither deliverable code (ovx_deliverable, "
                          "ovx_add_module DELIVERABLE) nor a test (ovx_add_test, ovx_test_code).")
    endif()
    _ovx_check_deliverable(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _ovx_check_folder(${subdir})
  endforeach()
endfunction()

function(ovx_check_layers)
  foreach(folder IN LISTS OVX_DELIVERABLE_FOLDERS)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      _ovx_check_folder(${CMAKE_SOURCE_DIR}/${folder})
    endif()
  endforeach()
endfunction()
