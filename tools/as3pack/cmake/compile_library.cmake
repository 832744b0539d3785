# cmake -DJAVA=<java> -DCACHE_DIR=<compiler cache> -DNPM=<npm> -DVERSION=<version> -DSOURCE_DIR=<library sources>
#       -DOUT_DIR=<folder> -P compile_library.cmake
# compc (the two aggregate files, one script each) -> builtins.swc ->
# optimizer (one ABC block) -> work/optimized.swf, which as3pack turns into
# builtins.swf and the C++ tables in a step of its own.
include("${CMAKE_CURRENT_LIST_DIR}/fetch_compiler.cmake")  # sets COMPILER_LIB
set(work "${OUT_DIR}/work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
# The compiler must see no configuration but ours: no framework, no API declarations.
file(WRITE "${work}/empty-config.xml" "<royale-config></royale-config>\n")
set(metadata "-keep-as3-metadata+=Native,NativeHooks,FastCall,API")

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
endfunction()

run("compc" "${JAVA}" -jar "${COMPILER_LIB}/compiler-compc.jar" "-load-config=${work}/empty-config.xml"
    "-include-sources=${SOURCE_DIR}/aggregate_toplevel.as" "-include-sources=${SOURCE_DIR}/aggregate_rest.as"
    -swf-version=19 ${metadata} "-output=${work}/builtins.swc")
run("unpacking the SWC" "${CMAKE_COMMAND}" -E tar xf "${work}/builtins.swc" library.swf)
run("optimizer" "${JAVA}" -jar "${COMPILER_LIB}/compiler-optimizer.jar" "-load-config=${work}/empty-config.xml"
    "-input=${work}/library.swf" ${metadata} "-output=${work}/optimized.swf")
file(COPY_FILE "${work}/builtins.swc" "${OUT_DIR}/builtins.swc")
