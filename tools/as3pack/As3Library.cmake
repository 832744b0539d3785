# The built-in ActionScript 3 class library: fetching the compiler, compiling
# core/src/avm2/globals, packing it, and embedding it in ostrel_as3_builtins.
# Also ostrel_as3_movie() for ActionScript 3 test movies. Safe to include from
# the root as well as from tools/as3pack, in either order.
include_guard(GLOBAL)

set(OSTREL_ROYALE_VERSION "0.9.12")
set(OSTREL_TOOL_CACHE "$ENV{HOME}/.cache/ostrel/royale-${OSTREL_ROYALE_VERSION}"
    CACHE PATH "Where the ActionScript compiler is installed (outside the source tree)")
# Internal cache entries, so that ostrel_as3_movie() sees them from any folder.
set(OSTREL_AS3_SOURCES "${CMAKE_SOURCE_DIR}/core/src/avm2/globals" CACHE INTERNAL "")
# The library, its movie and its generated headers belong to the engine's
# AVM2, so they are made in its build folder under core/.
set(OSTREL_AS3_OUT "${CMAKE_BINARY_DIR}/core/avm2/as3_builtins" CACHE INTERNAL "")
set(OSTREL_AS3_LIBRARY_SWC "${OSTREL_AS3_OUT}/builtins.swc" CACHE INTERNAL "")
set(OSTREL_AS3_LIBRARY_SWF "${OSTREL_AS3_OUT}/builtins.swf" CACHE INTERNAL "")
set(OSTREL_AS3_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/cmake" CACHE INTERNAL "")
# Written when every test movie is compiled: the build-time input of steps
# that read a compiled movie (the movies themselves are not declared outputs).
set(OSTREL_AS3_MOVIES_STAMP "${OSTREL_AS3_OUT}/movies/movies.stamp" CACHE INTERNAL "")
set(_as3_cmake "${OSTREL_AS3_SCRIPTS}")

find_program(OSTREL_JAVA java REQUIRED)
find_program(OSTREL_NPM npm REQUIRED)

# Where the compiler scripts find (or install) the compiler.
set(OSTREL_AS3_COMPILER_ARGS -DCACHE_DIR=${OSTREL_TOOL_CACHE} -DNPM=${OSTREL_NPM}
    -DVERSION=${OSTREL_ROYALE_VERSION} CACHE INTERNAL "")

file(GLOB_RECURSE _as3_sources CONFIGURE_DEPENDS "${OSTREL_AS3_SOURCES}/*.as")
set(_as3_generated
  "${OSTREL_AS3_OUT}/src/tables.cpp"
  "${OSTREL_AS3_OUT}/src/library_movie.cpp"
  "${OSTREL_AS3_OUT}/include/as3_builtins/native_functions.inc"
  "${OSTREL_AS3_OUT}/include/as3_builtins/allocators.inc"
  "${OSTREL_AS3_OUT}/include/as3_builtins/call_handlers.inc"
  "${OSTREL_AS3_OUT}/include/as3_builtins/custom_constructors.inc"
  "${OSTREL_AS3_OUT}/include/as3_builtins/slots.hpp")
# Two steps, each with as few outputs as it can have: build logs record every
# output of a step with the step's whole time, so a slow step with many outputs
# would look many times as costly as it is. The compilers' step makes the SWC
# (and leaves the optimised movie beside it in work/); the packer's quick step
# makes the movie and the C++ tables from it.
add_custom_command(
  OUTPUT "${OSTREL_AS3_LIBRARY_SWC}"
  COMMAND "${CMAKE_COMMAND}" -DJAVA=${OSTREL_JAVA} ${OSTREL_AS3_COMPILER_ARGS}
          -DSOURCE_DIR=${OSTREL_AS3_SOURCES} -DOUT_DIR=${OSTREL_AS3_OUT}
          -P "${_as3_cmake}/compile_library.cmake"
  DEPENDS ${_as3_sources} "${_as3_cmake}/compile_library.cmake" "${_as3_cmake}/fetch_compiler.cmake"
  COMMENT "Compiling the built-in ActionScript 3 library"
  VERBATIM)
add_custom_command(
  OUTPUT "${OSTREL_AS3_LIBRARY_SWF}" ${_as3_generated}
  COMMAND as3pack "${OSTREL_AS3_OUT}/work/optimized.swf" "${OSTREL_AS3_OUT}"
  DEPENDS "${OSTREL_AS3_LIBRARY_SWC}" as3pack
  COMMENT "Packing the built-in ActionScript 3 library"
  VERBATIM)

# The generated headers are listed so that they exist before anything that
# includes them compiles.
add_library(ostrel_as3_builtins STATIC ${_as3_generated})
target_include_directories(ostrel_as3_builtins PUBLIC
  "${CMAKE_CURRENT_LIST_DIR}/builtins/include" "${OSTREL_AS3_OUT}/include")
add_custom_target(ostrel_as3_library DEPENDS "${OSTREL_AS3_LIBRARY_SWF}")

# ostrel_as3_movie(<target> SOURCE <file.as> OUTPUT <file.swf> [SWF_VERSION <n>])
# An ActionScript 3 movie compiled with mxmlc against the built-in library as
# its only (external) library. Relative paths are taken from the current
# source and binary folders. The movies of the whole build are compiled
# together, in one compiler process (ostrel_as3_movies), when the configuration
# ends; <target> stands for this one movie. A build step that reads the
# movie's file lists ${OSTREL_AS3_MOVIES_STAMP} among its DEPENDS.
function(ostrel_as3_movie target)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT;SWF_VERSION" "" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "ostrel_as3_movie(${target}) needs SOURCE and OUTPUT")
  endif()
  if(NOT ARG_SWF_VERSION)
    set(ARG_SWF_VERSION 19)
  endif()
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY OSTREL_AS3_MOVIE_SOURCES "${source}")
  set_property(GLOBAL APPEND PROPERTY OSTREL_AS3_MOVIE_OUTPUTS "${output}")
  set_property(GLOBAL APPEND PROPERTY OSTREL_AS3_MOVIE_LINES
    "-load-config=${OSTREL_AS3_OUT}/movies/config.xml\t-external-library-path=${OSTREL_AS3_LIBRARY_SWC}\t-swf-version=${ARG_SWF_VERSION}\t-output=${output}\t${source}")
  add_custom_target(${target} ALL)
  add_dependencies(${target} ostrel_as3_movies)
endfunction()

# The one compiler run for every movie named with ostrel_as3_movie.
function(_ostrel_as3_movies)
  get_property(sources GLOBAL PROPERTY OSTREL_AS3_MOVIE_SOURCES)
  get_property(outputs GLOBAL PROPERTY OSTREL_AS3_MOVIE_OUTPUTS)
  get_property(lines GLOBAL PROPERTY OSTREL_AS3_MOVIE_LINES)
  if(NOT outputs)
    add_custom_target(ostrel_as3_movies)
    return()
  endif()
  set(list_file "${OSTREL_AS3_OUT}/movies/movies.tsv")
  file(WRITE "${OSTREL_AS3_OUT}/movies/config.xml" "<royale-config></royale-config>\n")
  string(REPLACE ";" "\n" text "${lines}")
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${text}\n" @ONLY)
  list(REMOVE_DUPLICATES sources)
  # The movies come out of one compiler process; its one declared output is a
  # stamp (see the library's steps above for why), which whatever reads a
  # movie's file at build time depends on: ${OSTREL_AS3_MOVIES_STAMP}.
  add_custom_command(
    OUTPUT "${OSTREL_AS3_MOVIES_STAMP}"
    COMMAND "${CMAKE_COMMAND}" -DJAVA=${OSTREL_JAVA} ${OSTREL_AS3_COMPILER_ARGS} -DLIST=${list_file}
            -DSTAMP=${OSTREL_AS3_MOVIES_STAMP} -DBATCH=${OSTREL_AS3_SCRIPTS}/BatchMxmlc.java -P "${OSTREL_AS3_SCRIPTS}/compile_movies.cmake"
    DEPENDS ${sources} "${list_file}" "${OSTREL_AS3_LIBRARY_SWC}" "${OSTREL_AS3_SCRIPTS}/compile_movies.cmake"
            "${OSTREL_AS3_SCRIPTS}/BatchMxmlc.java"
    COMMENT "Compiling the ActionScript 3 test movies"
    VERBATIM)
  add_custom_target(ostrel_as3_movies DEPENDS "${OSTREL_AS3_MOVIES_STAMP}")
  add_dependencies(ostrel_as3_movies ostrel_as3_library)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _ostrel_as3_movies)
