# Turns a module-definition file into the one GNU ld reads, exporting the same names:
# - "_Name@8", a decorated stdcall name, is exported as written from the function
#   the compiler calls Name@8 ("_Name@8 = Name@8"); ld would otherwise look for a
#   symbol with one more underscore;
# - undecorated names bind to their stdcall definitions (--enable-stdcall-fixup);
# - SECTIONS is left out: ld takes no section attributes from a .def file, so a
#   shared section is marked by the compiler (the PE check verifies the result).
file(STRINGS ${DEF} lines)
set(text "")
set(in_sections FALSE)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ";.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^(LIBRARY|NAME|DESCRIPTION|HEAPSIZE|STACKSIZE|VERSION|EXPORTS)")
    set(in_sections FALSE)
    string(APPEND text "${line}\n")
    continue()
  endif()
  if(line MATCHES "^SECTIONS")
    set(in_sections TRUE)
    continue()
  endif()
  if(in_sections)
    continue()
  endif()
  if(line MATCHES "^_([A-Za-z0-9_]+@[0-9]+)([ \t].*)?$")
    string(APPEND text "    _${CMAKE_MATCH_1} = ${CMAKE_MATCH_1}${CMAKE_MATCH_2}\n")
  else()
    string(APPEND text "    ${line}\n")
  endif()
endforeach()
file(WRITE ${OUT} "${text}")
