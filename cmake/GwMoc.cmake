# moc without the compiler's own include folders.
#
# CMake hands moc every include folder of the target and, after them, the
# compiler's implicit ones (/usr/include/c++/12 and the like). moc follows
# every #include it can find, so each header it reads drags in the whole C++
# standard library behind Qt's headers: about 0.7 s of CPU per header, some
# 150 s per build folder, paid in full by every fresh clone (ccache does not
# cover moc). What moc writes does not depend on those headers; an #include
# that moc cannot find it skips. Without them a header takes about 0.2 s and
# the generated files are byte for byte the same. Qt's own folders are kept
# even where they are implicit ones.
#
# Every target with AUTOMOC gets a small wrapper as its moc, which drops
# those -I options and runs Qt's moc with the rest.
function(gw_moc_without_compiler_includes)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    get_target_property(moc Qt6::moc LOCATION)
  endif()
  set(dropped ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  foreach(module IN ITEMS Core Gui Widgets)
    get_target_property(kept Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    if(kept)
      list(REMOVE_ITEM dropped ${kept})
    endif()
  endforeach()
  if(NOT moc OR NOT dropped)
    return()
  endif()
  set(patterns "")
  foreach(dir IN LISTS dropped)
    list(APPEND patterns "\"-I${dir}\"")
  endforeach()
  list(JOIN patterns "|" GW_MOC_DROPPED)
  set(GW_MOC "${moc}")
  set(wrapper "${CMAKE_BINARY_DIR}/gw_moc/moc")
  file(CONFIGURE OUTPUT "${wrapper}" CONTENT [=[#!/bin/sh
# Qt's moc without the compiler's own include folders (cmake/GwMoc.cmake).
for arg do
  shift
  case $arg in
    @GW_MOC_DROPPED@) ;;
    *) set -- "$@" "$arg" ;;
  esac
done
exec "@GW_MOC@" "$@"
]=] @ONLY)
  file(CHMOD "${wrapper}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(directories "${CMAKE_SOURCE_DIR}")
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
  endwhile()
endfunction()
