# Helpers shared by every library's CMakeLists.txt.

include(OstrelTestSuites)

# ostrel_library(<target> [DIR <dir>])
# A static library from every .cpp under <dir>/src (default: the current folder),
# with <dir>/include as its public include folder. Link dependencies are added by
# the caller with target_link_libraries.
function(ostrel_library target)
  cmake_parse_arguments(ARG "" "DIR" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/src/*.cpp")
  if(NOT sources)
    set(sources "${OSTREL_EMPTY_SOURCE}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${ARG_DIR}/include" PRIVATE "${ARG_DIR}/src")
endfunction()

# ostrel_path_definitions(<target> [PUBLIC] <NAME> <path> [<NAME> <path>...])
# Hands each path to the target's code as the macro NAME, which expands to a
# call that finds the path when the program runs (base/testing/paths.hpp): a
# path in the build folder, or a $<TARGET_FILE:...>, relative to the build
# folder; any other relative to the checkout; OSTREL_FIXTURES_DIR itself as the
# fixtures folder. An absolute path in a compile command would make every
# checkout's objects differ and miss the shared compiler cache.
function(ostrel_path_definitions target)
  set(args ${ARGN})
  set(scope PRIVATE)
  list(GET args 0 first)
  if(first STREQUAL "PUBLIC")
    set(scope PUBLIC)
    list(POP_FRONT args)
  endif()
  set(definitions "")
  while(args)
    list(POP_FRONT args name path)
    if(path STREQUAL OSTREL_FIXTURES_DIR)
      set(call "fixtures_dir()")
    elseif(path MATCHES "^\\$<TARGET_FILE:")
      set(call "build_path(\"$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>\")")
    else()
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_source)
      if(in_build)
        file(RELATIVE_PATH relative "${CMAKE_BINARY_DIR}" "${path}")
        set(call "build_path(\"${relative}\")")
      elseif(in_source)
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
        set(call "source_path(\"${relative}\")")
      else()
        message(FATAL_ERROR "${target}: ${name} (${path}) is neither in the checkout nor in the build folder")
      endif()
    endif()
    list(APPEND definitions "${name}=::base::testing::${call}")
  endwhile()
  target_compile_definitions(${target} ${scope} ${definitions})
  target_link_libraries(${target} ${scope} ostrel_base)
endfunction()

# ostrel_test_code(<target>)
# The target's own code is test code: with an optimising build type it is
# compiled at OSTREL_TEST_OPTIMIZATION (-O1), which costs the heaviest test
# batch about a quarter less compile time than -O2 and still inlines, so the
# tests run about as fast. The engine's libraries, the product and the
# benchmarks keep the build type's flags; the sanitizer build's -O1 stays.
set(OSTREL_TEST_OPTIMIZATION "-O1" CACHE STRING "Optimisation of the tests' own code in optimising builds")
function(ostrel_test_code target)
  if(OSTREL_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${OSTREL_TEST_OPTIMIZATION}>")
  endif()
endfunction()

# ostrel_test(<target> SOURCES <files...> LIBS <libs...> [LABELS <labels...>]
#             [RESOURCE_LOCK <resources...>])
# A GoogleTest program registered with CTest. Label slow suites "slow": the
# default run leaves them out; RESOURCE_LOCK as for ostrel_discover_test_suites. Its files compile in batches of
# OSTREL_UNITY_TEST_BATCH: a test file's own code is small beside the headers
# it shares with its neighbours (GoogleTest, the libraries' records).
function(ostrel_test target)
  if(NOT OSTREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${OSTREL_UNITY_TEST_BATCH})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  ostrel_test_code(${target})
  ostrel_path_definitions(${target}
    OSTREL_FIXTURES_DIR "${OSTREL_FIXTURES_DIR}"
    OSTREL_SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    OSTREL_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  ostrel_discover_test_suites(${target} LABELS ${ARG_LABELS} RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
endfunction()

# ostrel_benchmark(<target> SOURCES <files...> LIBS <libs...>)
# A Google Benchmark program with the common main of base/bench/main.cpp;
# built, never run by the tests.
function(ostrel_benchmark target)
  if(NOT OSTREL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/base/bench/main.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ostrel_base benchmark::benchmark)
  ostrel_path_definitions(${target} OSTREL_FIXTURES_DIR "${OSTREL_FIXTURES_DIR}")
endfunction()

# ostrel_fuzzer(<target> SOURCES <files...> LIBS <libs...> [CORPUS <dirs...>])
# A libFuzzer target, built only in the fuzz configuration (clang). The corpus
# folders are recorded in <build>/fuzzers/<target>.txt for scripts/fuzz.
function(ostrel_fuzzer target)
  if(NOT OSTREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(ostrel_fuzzers ${target})
  string(REPLACE ";" "," corpus "${ARG_CORPUS}")
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzzers/${target}.txt"
       CONTENT "$<TARGET_FILE:${target}>|${corpus}\n")
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(ostrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# ostrel_test_folder(<target> <folder> LIBS <libs...> [LABELS <labels...>])
# One test program from every *_test.cpp in <folder> (relative to the current
# folder); nothing when the folder has none yet.
function(ostrel_test_folder target folder)
  if(NOT OSTREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  if(sources)
    if(ARG_LABELS)
      ostrel_test(${target} SOURCES ${sources} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
    else()
      ostrel_test(${target} SOURCES ${sources} LIBS ${ARG_LIBS})
    endif()
    ostrel_path_definitions(${target} OSTREL_TEST_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endif()
endfunction()

# ostrel_fuzz_folder(<folder> LIBS <libs...> CORPUS <dirs...>)
# A libFuzzer target fuzz_<name> from every <folder>/<name>.cpp.
function(ostrel_fuzz_folder folder)
  cmake_parse_arguments(ARG "" "" "LIBS;CORPUS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    ostrel_fuzzer(fuzz_${name} SOURCES "${source}" LIBS ${ARG_LIBS} CORPUS ${ARG_CORPUS})
  endforeach()
endfunction()

# ostrel_test_tree(<prefix> <folder> LIBS <libs...>)
# One test program <prefix>_<name>_tests for every immediate sub-folder <name>
# of <folder>, from every *_test.cpp below it (nested folders included), so a
# subsystem's tests can mirror its source folders without a CMake edit. Their
# files are compiled in batches (see ostrel_test).
function(ostrel_test_tree prefix folder)
  if(NOT OSTREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${child}")
      continue()
    endif()
    get_filename_component(name "${child}" NAME)
    if(name STREQUAL "support" OR name STREQUAL "data")
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${child}/*_test.cpp")
    if(sources)
      ostrel_test(${prefix}_${name}_tests SOURCES ${sources} LIBS ${ARG_LIBS})
      ostrel_path_definitions(${prefix}_${name}_tests OSTREL_TEST_FOLDER "${child}")
      if(TARGET ${prefix}_test_support)
        target_link_libraries(${prefix}_${name}_tests PRIVATE ${prefix}_test_support)
      endif()
    endif()
  endforeach()
endfunction()
