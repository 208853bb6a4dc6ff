# Windows build: an import library of hwpl32.DLL for stdcall callers. hwpl32 exports its calls undecorated
# (orvPostBuffer) while a caller compiled for i686 asks for orvPostBuffer@12; the library made here maps each
# decorated name found in hwpl32's objects to its undecorated export (dlltool --kill-at).
# Arguments: NM, DLLTOOL, OBJECTS (|-separated), DEF (written), LIB (written).
string(REPLACE "|" ";" OBJECTS "${OBJECTS}")
set(text "LIBRARY hwpl32.DLL\nEXPORTS\n")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} -g --defined-only ${object} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[TD] _[A-Za-z0-9_]+@[0-9]+" found "${symbols}")
  foreach(entry IN LISTS found)
    string(REGEX REPLACE "^[TD] _" "" name "${entry}")
    string(APPEND text "    ${name}\n")
  endforeach()
endforeach()
file(WRITE ${DEF} "${text}")
execute_process(COMMAND ${DLLTOOL} --kill-at -d ${DEF} -l ${LIB} COMMAND_ERROR_IS_FATAL ANY)
