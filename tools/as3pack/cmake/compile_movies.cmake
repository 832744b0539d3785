# cmake -DJAVA=<java> -DCACHE_DIR=<compiler cache> -DNPM=<npm> -DVERSION=<version> -DLIST=<movies.tsv>
#       -DSTAMP=<file> -DBATCH=<BatchMxmlc.java> -P compile_movies.cmake
# Compiles every ActionScript 3 test movie of the build in one compiler process.
# Each line of LIST holds one movie's mxmlc arguments, separated by tabs, its
# source last; a movie that fails leaves no output behind.
include("${CMAKE_CURRENT_LIST_DIR}/fetch_compiler.cmake")  # sets COMPILER_LIB
file(STRINGS "${LIST}" lines)
set(outputs "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "-output=([^\t]+)" _ "${line}")
  get_filename_component(out_dir "${CMAKE_MATCH_1}" DIRECTORY)
  file(MAKE_DIRECTORY "${out_dir}")
  list(APPEND outputs "${CMAKE_MATCH_1}")
endforeach()
# The run is short and spends most of its time starting up: the quick first
# JIT tier alone halves its CPU time, and the movies come out the same.
execute_process(
  COMMAND "${JAVA}" -XX:TieredStopAtLevel=1 -cp "${COMPILER_LIB}/compiler-mxmlc.jar:${COMPILER_LIB}/compiler.jar:${COMPILER_LIB}/compiler-common.jar"
          "${BATCH}" "${LIST}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  # A failed run must not leave a movie that looks up to date.
  file(REMOVE ${outputs} "${STAMP}")
  message(FATAL_ERROR "Compiling the ActionScript 3 test movies failed (${result}):\n${out}\n${err}")
endif()
file(TOUCH "${STAMP}")
