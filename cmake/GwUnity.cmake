# Unity batches that two clones at different paths compile the same way.
#
# CMake's own unity build (UNITY_BUILD) writes each batch as a list of
# #include lines naming the files by absolute path, so a clone elsewhere (a
# fresh CI checkout, another worktree) compiles different text and ccache
# finds none of the batches it has already built. These batches name their
# files from the top of the source tree ("tests/model/mood_test.cpp") through
# an include directory on the target, which ccache's base directory rewrites
# to a relative one: the same text and command line in every clone, and
# GoogleTest still reports a failure at "../tests/model/mood_test.cpp:42".
#
# gw_unity_batches(target batch_size) compiles the target's C++ files
# batch_size at a time. A file stays one to a compile when it has
# SKIP_UNITY_BUILD_INCLUSION, per-file compile settings or is generated.
# A batch file is rewritten only when its text changes, so re-running CMake
# rebuilds nothing.
function(gw_unity_batches target batch_size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/gw_unity/${target}")
  set(batch "")
  set(count 0)
  set(index 0)
  set(batch_files "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
    get_source_file_property(options "${path}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(definitions "${path}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(includes "${path}" TARGET_DIRECTORY ${target} INCLUDE_DIRECTORIES)
    if(skip OR generated OR options OR definitions OR includes)
      continue()
    endif()
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(relative MATCHES "^\\.\\./")
      continue()
    endif()
    string(APPEND batch "#include \"${relative}\"\n")
    # The file is compiled inside its batch only.
    set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR count "${count} + 1")
    if(count EQUAL batch_size)
      file(CONFIGURE OUTPUT "${batch_dir}/unity_${index}.cpp" CONTENT "${batch}" @ONLY)
      list(APPEND batch_files "${batch_dir}/unity_${index}.cpp")
      math(EXPR index "${index} + 1")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  # AUTOMOC compiles the moc output of the target's headers as a file of its
  # own, mocs_compilation.cpp, which parses Qt's headers once more for a few
  # lines of code: the last batch takes it in instead. It is found through
  # the target's autogen folder, which ccache's base directory rewrites to a
  # relative path like the rest.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc AND (count GREATER 0 OR batch_files))
    set(autogen_dir "${binary_dir}/${target}_autogen")
    set_source_files_properties("${autogen_dir}/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
      PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)
    target_include_directories(${target} PRIVATE "${autogen_dir}")
    if(count EQUAL 0)
      math(EXPR index "${index} - 1")
      file(READ "${batch_dir}/unity_${index}.cpp" batch)
      list(POP_BACK batch_files)
    endif()
    string(APPEND batch "#include \"mocs_compilation.cpp\"\n")
    set(count 1)
  endif()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT "${batch_dir}/unity_${index}.cpp" CONTENT "${batch}" @ONLY)
    list(APPEND batch_files "${batch_dir}/unity_${index}.cpp")
  endif()
  if(batch_files)
    target_sources(${target} PRIVATE ${batch_files})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  endif()
endfunction()

# gw_unity_tree(folder batch_size type...) batches every target of the given
# types defined in folder or below it (the program's libraries: the tests
# batch their own targets). g++ takes a batch's files for headers and warns
# that a class using a type from a file's anonymous namespace has internal
# linkage; in a batch that is exactly what it should have.
function(gw_unity_tree folder batch_size)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type IN_LIST ARGN)
      gw_unity_batches(${target} ${batch_size})
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
  get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    gw_unity_tree("${subfolder}" ${batch_size} ${ARGN})
  endforeach()
endfunction()
