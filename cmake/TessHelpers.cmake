# tess_add_library(<name> [DEPS <libs...>])
# One static library per source folder; its sources are every .cpp/.h below the folder,
# so adding a file needs no edit here.
function(tess_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/CMakeLists.txt$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose subsystem is not written yet still has its place in the chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tess_add_module(<name> <source> USER <library> PLACE <macro> LIBS <libs...>)
# One of the program's modules (see platform/shared_library.h): <name>.so, without the "lib"
# prefix, built into the build tree's bin folder beside the programs and installed beside them,
# where they look first. <library>, which opens it, is built after it and is given its place in
# the build tree as the string <macro>, for the build tree's programs outside bin (tests, tools).
function(tess_add_module name source)
  cmake_parse_arguments(ARG "" "USER;PLACE" "LIBS" ${ARGN})
  add_library(${name} MODULE ${source})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_dependencies(${ARG_USER} ${name})
  target_compile_definitions(${ARG_USER} PRIVATE ${ARG_PLACE}="$<TARGET_FILE:${name}>")
  install(TARGETS ${name} LIBRARY DESTINATION bin)
endfunction()

# tess_add_tests(<folder> [PLAIN] [DEPS <libs...>])
# Every tests/<folder>/*_test.cpp goes into one GoogleTest program, test_<folder>,
# whose cases are registered with ctest under the label <folder>. PLAIN: the folder's library
# is plain C++, and so is its test program (no QApplication, no Qt linked).
function(tess_add_tests folder)
  cmake_parse_arguments(ARG "PLAIN" "" "DEPS" ${ARGN})
  set(support testsupport)
  if(ARG_PLAIN)
    set(support plaintestsupport)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} ${support} GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
      TESS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      TESS_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus")
  # The listing of a binary's tests takes a tenth of a second alone and more than a second
  # beside sixteen busy processes (several in the sanitizer build); CMake's default of 5 seconds
  # would fail the whole run by chance.
  gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${folder} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tess_add_fuzzer(<name> <source> DEPS <libs...>)
function(tess_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # A fuzz target is one plain source: scanning it for Qt's meta-objects would only add a step
  # per target that waits for every library it links.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  set_property(GLOBAL APPEND PROPERTY TESS_FUZZERS ${name})
endfunction()

# tess_add_benchmark(<name> <source> DEPS <libs...>)
function(tess_add_benchmark name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tess_unity_group(<target> <group> <files...>)
# The files (relative to the source root) compile as one translation unit of <target>; the
# target's other files compile alone. Used by cmake/unity_groups.cmake.
function(tess_unity_group target group)
  if(NOT TARGET ${target})
    return()
  endif()
  # The group's file names its members relative to the source root (which every target has on
  # its include path), so the same sources give the same text in any checkout and the compiler
  # cache serves a fresh clone in another folder.
  set(files)
  set(content "/* Written by cmake/TessHelpers.cmake: files of ${target} compiled together. */\n")
  foreach(f ${ARGN})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${f})
      list(APPEND files ${PROJECT_SOURCE_DIR}/${f})
      string(APPEND content "#include \"${f}\"\n")
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  set(unity ${CMAKE_BINARY_DIR}/unity/${target}_${group}.cpp)
  file(CONFIGURE OUTPUT ${unity} CONTENT "${content}" @ONLY)
  target_sources(${target} PRIVATE ${unity})
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# tess_program_start_options(<targets...>)
# Programs whose start is measured link as fixed-address executables: the pointers in their own
# virtual tables and tables then need no relocation at start, and those pages are not copied on
# write. What relocations remain are packed, and a shared library none of the program's code
# calls is not recorded, so it is not loaded. Only programs take these: libraries, modules and
# tests keep the defaults, and the sanitizer and fuzzing builds are left as they are.
function(tess_program_start_options)
  if(TESS_SANITIZE OR TESS_FUZZ)
    return()
  endif()
  # The lld of this distribution does not know the packing option (it only warns); at fixed
  # addresses few relative relocations remain for it to pack anyway.
  set(pack LINKER:-z,pack-relative-relocs)
  if(LLD_PROGRAM)
    set(pack)
  endif()
  foreach(target ${ARGN})
    target_link_options(${target} PRIVATE -no-pie ${pack} LINKER:--as-needed)
  endforeach()
endfunction()
