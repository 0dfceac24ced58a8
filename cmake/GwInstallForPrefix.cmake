# Run by `cmake --install` (share/CMakeLists.txt): installs GW_TEMPLATE as
# GW_DESTINATION/GW_NAME under the prefix given to that install, with the
# installed program's path written in: @GW_EXEC@, the program as a desktop
# entry's Exec key quotes it. (The wake-alarm helper's polkit action has its
# own writer, cmake/GwWakeAction.cmake.)
set(program "${CMAKE_INSTALL_PREFIX}/bin/glimwaver")

# A desktop entry's Exec key: an argument holding a reserved
# character is quoted, with `"`, "`", "$" and "\" escaped by a backslash
# inside; "%" is doubled; and the value's own escapes double each backslash.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[^A-Za-z0-9_./+,:=@%-]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")

file(READ "${GW_TEMPLATE}" text)
string(REPLACE "@GW_EXEC@" "${exec}" text "${text}")
set(written "${GW_WORK_DIR}/${GW_NAME}")
file(WRITE "${written}" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${GW_DESTINATION}" TYPE FILE FILES "${written}")
