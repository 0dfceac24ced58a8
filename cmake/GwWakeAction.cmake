# The wake-alarm helper's polkit action, written for an install prefix. Used
# when the project is configured (share/CMakeLists.txt: the action for the
# configured prefix, in the build tree, which scripts/install-wake-helper.sh
# installs for `make run`) and by `cmake --install` (for the prefix given
# then): one writer, so both write the same action for the same prefix.
include_guard(GLOBAL)

# polkit reads its actions from this folder alone.
set(GW_POLKIT_ACTIONS "/usr/share/polkit-1/actions")

# The helper's path once installed under prefix (helper: its place under the
# prefix, GLIMWAVER_WAKE_HELPER): the one string the action names, the
# program hands pkexec and pkexec compares with the action's, letter for
# letter.
function(gw_wake_helper_path prefix helper out)
  set(path "${prefix}/${helper}")
  cmake_path(NORMAL_PATH path)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Writes output from template with @GW_WAKE_HELPER@ replaced by the helper's
# path under prefix; leaves an output that already says so untouched.
function(gw_write_wake_action template prefix helper output)
  gw_wake_helper_path("${prefix}" "${helper}" path)
  string(REPLACE "&" "&amp;" path "${path}")
  string(REPLACE "<" "&lt;" path "${path}")
  file(READ "${template}" text)
  string(REPLACE "@GW_WAKE_HELPER@" "${path}" text "${text}")
  set(old "")
  if(EXISTS "${output}")
    file(READ "${output}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${output}" "${text}")
  endif()
endfunction()

# Run by `cmake --install`: installs the action for CMAKE_INSTALL_PREFIX.
# For the default prefix and for /usr, a package's, it goes into polkit's own
# folder (under DESTDIR when that is set, as a package is built), where the
# helper can be used at once; for any other prefix it stays under the
# prefix, where polkit never looks, and GW_WAKE_ACTION_NOTE says so, for the
# install's last line.
function(gw_install_wake_action template helper work)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  cmake_path(NORMAL_PATH prefix)
  string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  set(written "${work}/${name}")
  gw_write_wake_action("${template}" "${prefix}" "${helper}" "${written}")
  if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
    set(destination "${GW_POLKIT_ACTIONS}")
  else()
    set(destination "${prefix}/share/polkit-1/actions")
    set(GW_WAKE_ACTION_NOTE "Waking the computer from sleep needs the polkit action copied to polkit's folder: \
cp '${destination}/${name}' ${GW_POLKIT_ACTIONS}/" PARENT_SCOPE)
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${written}")
endfunction()
