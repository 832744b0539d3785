# cmake -DJAVA=<java> -DCACHE_DIR=<compiler cache> -DNPM=<npm> -DVERSION=<version> -DLIBRARY_SWC=<builtins.swc>
#       -DSOURCE=<file.as> -DOUTPUT=<file.swf> -DSWF_VERSION=<n> -P compile_movie.cmake
# Compiles an ActionScript 3 test movie against the built-in library only.
include("${CMAKE_CURRENT_LIST_DIR}/fetch_compiler.cmake")  # sets COMPILER_LIB
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(config "${OUTPUT}.config.xml")
file(WRITE "${config}" "<royale-config></royale-config>\n")
execute_process(
  COMMAND "${JAVA}" -jar "${COMPILER_LIB}/compiler-mxmlc.jar" "-load-config=${config}"
          "-external-library-path=${LIBRARY_SWC}" "-swf-version=${SWF_VERSION}" "-output=${OUTPUT}" "${SOURCE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${config}")
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "mxmlc failed on ${SOURCE} (${result}):\n${out}\n${err}")
endif()
