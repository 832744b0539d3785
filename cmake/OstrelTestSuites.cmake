# CTest runs each GoogleTest suite of a test program as one test: a process
# per suite, not per test. Starting one of the engine's test programs costs
# about a tenth of a second (loading its libraries), which per test was more
# than half of the whole run's time.
#
# The suites are listed when ctest starts (the program's --gtest_list_tests,
# again only after the program was rebuilt), so adding a test needs no CMake
# edit. A test is named <program>:<suite>, the program without its ostrel_
# prefix and _tests suffix (suite names repeat across programs). A failing or
# crashing test fails its suite, and the suite's output names it; a skipped
# test is reported inside the output only, since a skip pattern on the whole
# suite would hide the failures beside it.

set(_ostrel_suites_script "${CMAKE_CURRENT_LIST_FILE}")

# ostrel_discover_test_suites(<target> [LABELS <labels...>] [TIMEOUT <seconds>]
#                             [RESOURCE_LOCK <resources...>])
# RESOURCE_LOCK: suites that must not run beside another holder of the same
# resource (such as tests that drive windows and input on a private X server
# with the software GPU driver) take it, so that ctest's parallel jobs do not
# run two of them at once.
function(ostrel_discover_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;RESOURCE_LOCK" ${ARGN})
  if(NOT ARG_TIMEOUT)
    # A suite holds many tests: generous, but it still ends a hung run.
    set(ARG_TIMEOUT 900)
  endif()
  string(REGEX REPLACE "^ostrel_" "" name "${target}")
  string(REGEX REPLACE "_tests$" "" name "${name}")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(_ostrel_exe [==[$<TARGET_FILE:${target}>]==])
set(_ostrel_tests_file [==[${base}_tests.cmake]==])
if(NOT EXISTS \"\${_ostrel_exe}\")
  add_test([==[${name}:NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${_ostrel_tests_file}\" OR
     NOT \"\${_ostrel_tests_file}\" IS_NEWER_THAN \"\${_ostrel_exe}\" OR
     NOT \"\${_ostrel_tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    set(_ostrel_name [==[${name}]==])
    set(_ostrel_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(_ostrel_labels [==[${ARG_LABELS}]==])
    set(_ostrel_resource_lock [==[${ARG_RESOURCE_LOCK}]==])
    set(_ostrel_timeout ${ARG_TIMEOUT})
    include([==[${_ostrel_suites_script}]==])
    ostrel_write_test_suites()
  endif()
  include(\"\${_ostrel_tests_file}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# Run by ctest: lists the program's suites and writes one test per suite.
macro(ostrel_write_test_suites)
  execute_process(COMMAND "${_ostrel_exe}" --gtest_list_tests
                  WORKING_DIRECTORY "${_ostrel_dir}" TIMEOUT 60
                  OUTPUT_VARIABLE _ostrel_out RESULT_VARIABLE _ostrel_rc)
  set(_ostrel_script "")
  if(NOT _ostrel_rc EQUAL 0)
    # The program cannot list its tests: a test that runs it shows why.
    string(APPEND _ostrel_script
      "add_test([==[${_ostrel_name}:LIST_TESTS]==] [==[${_ostrel_exe}]==] --gtest_list_tests)\n")
  else()
    string(REPLACE ";" "," _ostrel_out "${_ostrel_out}")
    string(REPLACE "\n" ";" _ostrel_lines "${_ostrel_out}")
    foreach(_ostrel_line IN LISTS _ostrel_lines)
      if(_ostrel_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        set(_ostrel_suite "${CMAKE_MATCH_1}")
        set(_ostrel_test "${_ostrel_name}:${_ostrel_suite}")
        string(APPEND _ostrel_script
          "add_test([==[${_ostrel_test}]==] [==[${_ostrel_exe}]==] [==[--gtest_filter=${_ostrel_suite}.*]==])\n"
          "set_tests_properties([==[${_ostrel_test}]==] PROPERTIES WORKING_DIRECTORY [==[${_ostrel_dir}]==]"
          " TIMEOUT ${_ostrel_timeout}")
        if(_ostrel_labels)
          string(APPEND _ostrel_script " LABELS [==[${_ostrel_labels}]==]")
        endif()
        if(_ostrel_resource_lock)
          string(APPEND _ostrel_script " RESOURCE_LOCK [==[${_ostrel_resource_lock}]==]")
        endif()
        if(_ostrel_suite MATCHES "(^|/)DISABLED_")
          string(APPEND _ostrel_script " DISABLED TRUE")
        endif()
        string(APPEND _ostrel_script ")\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${_ostrel_tests_file}" "${_ostrel_script}")
endmacro()
