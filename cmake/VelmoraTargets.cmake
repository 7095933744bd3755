# One static library per source folder, one test executable per test folder.
# Sources are picked up by glob so that adding a file needs no edit here.

# Unity builds: most of the cost of a source here is parsing the Qt, standard library and project
# headers it includes, so compiling sources in batches of VELMORA_UNITY_BATCH (one translation unit
# each) parses those headers once a batch. Batches are consecutive runs of the sorted sources, so
# they stay the same from one build to the next. A source that cannot share its unit (names that
# clash with a neighbour's) is marked SKIP_UNITY_BUILD_INCLUSION before the target is declared.
# Only the first source of a batch still starts from an empty unit; the header check
# (tests/headers) reads VELMORA_UNITY_FOLLOWERS, the sources that do not, to know whose first
# include proves nothing.
function(velmora_unity target)
  if(NOT VELMORA_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  # A skipped source keeps its place in the count, so that marking one leaves the other batches
  # as they were.
  set(i 0)
  set(followers)
  set(led)
  foreach(s ${sources})
    if(NOT s MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir})
    math(EXPR batch "${i} / ${VELMORA_UNITY_BATCH}")
    math(EXPR i "${i} + 1")
    get_source_file_property(skip ${s} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    set_source_files_properties(${s} PROPERTIES UNITY_GROUP "${target}_${batch}")
    if(batch IN_LIST led)
      list(APPEND followers ${s})
    else()
      list(APPEND led ${batch})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELMORA_UNITY_FOLLOWERS ${followers})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A type in a source's anonymous namespace used by a class of that source: once the source is
    # included into a batch unit, GCC no longer sees it as the main file and warns.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# velmora_unity_skip(<sources>...)
# Keeps the named sources (relative to the calling folder) out of the unity batches: each has a
# file-local name that another source of its batch also defines, or uses a word that Qt defines
# as a macro (emit, slots) in a unit where a neighbour includes Qt.
function(velmora_unity_skip)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# velmora_moc_if_needed(<target> <files>...)
# Turns on Qt's meta-object compiler for the target only where one of its files declares a
# meta-object. Without one, AUTOMOC still scans every source, compiles an empty unit and holds
# the target's compiling back until its dependencies' own code generation is done. The files are
# read at configure time, which a new file in the folder brings about; a folder that gains its
# first meta-object in a file it already had needs CMake run again.
function(velmora_moc_if_needed target)
  foreach(f ${ARGN})
    file(STRINGS ${f} hit REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
    if(hit)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# velmora_library(<folder> [DEPS <targets>...])
# Builds src/<folder>/*.cpp (and its subfolders) into the static library velmora_<folder>.
function(velmora_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target velmora_${folder})
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    velmora_unity(${target})
    velmora_moc_if_needed(${target} ${headers} ${sources})
  else()
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velmora_test(<folder> [GUI] [DEPS <targets>...])
# Builds tests/<folder>/*.cpp into one executable registered with CTest. GUI tests need a display
# (the test command runs CTest under xvfb-run). A folder without its own main() gets gtest_main;
# a test_main.cpp of its own calls the shared main of tests/common/NaTestMain.h with its options.
function(velmora_test folder)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  velmora_unity(${target})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  velmora_moc_if_needed(${target} ${headers} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Test sources are set-up and checks that run once: optimising them costs build time that the
  # run never wins back (-O1 took a fifth more processor time than -O0 on the tool tests). The
  # code under test keeps the build type's flags in its own libraries.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -O0)
  endif()
  set(has_main FALSE)
  foreach(s ${sources})
    get_filename_component(n ${s} NAME)
    if(n STREQUAL "test_main.cpp")
      set(has_main TRUE)
    endif()
  endforeach()
  if(has_main)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # Under the sanitizers, Mesa unloads its software driver when the last context goes; the leak
  # check then cannot see the driver's globals and reports everything they still point to.
  # Keeping the driver loaded for the whole run lets the check see through it. The sanitizer
  # runtime must stay first in the list of preloaded libraries, and both go into the test
  # executable only: xvfb-run's own tools would otherwise run under the leak check too.
  set(preload)
  if(VELMORA_SANITIZE AND ARG_GUI)
    set(dri_driver /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri/swrast_dri.so)
    if(EXISTS ${dri_driver})
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                      OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(preload env "LD_PRELOAD=${asan_runtime}:${dri_driver}")
    endif()
  endif()
  # Each GUI test executable gets a display of its own, so that test processes running side by
  # side cannot cover or take the focus from each other's windows.
  find_program(XVFB_RUN xvfb-run)
  if(ARG_GUI AND XVFB_RUN)
    add_test(NAME ${folder}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1200x24" ${preload} $<TARGET_FILE:${target}>
                     --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  else()
    add_test(NAME ${folder} COMMAND ${preload} $<TARGET_FILE:${target}> --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set_tests_properties(${folder} PROPERTIES TIMEOUT 900
      ENVIRONMENT "VELMORA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;VELMORA_ARTIFACTS=${PROJECT_BINARY_DIR}/artifacts")
  if(ARG_GUI)
    set_tests_properties(${folder} PROPERTIES LABELS gui)
  endif()
  if(VELMORA_SANITIZE)
    # Leak checking: ignore what system libraries keep until exit (tests/lsan.supp).
    set_property(TEST ${folder} APPEND PROPERTY ENVIRONMENT
                 "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
endfunction()
