# Included by compile_library.cmake and compile_movies.cmake with CACHE_DIR,
# NPM and VERSION set: installs the ActionScript compiler package into
# CACHE_DIR unless its jars are already there, so a build fetches it only on a
# machine that lacks it. Builds in several trees may share the cache, so the
# check and the install run under a lock.
set(COMPILER_LIB "${CACHE_DIR}/node_modules/@apache-royale/royale-js/royale-asjs/lib")
set(jars compiler-compc.jar compiler-mxmlc.jar compiler-optimizer.jar)

function(_as3_all_jars_present out)
  foreach(jar IN LISTS jars)
    if(NOT EXISTS "${COMPILER_LIB}/${jar}")
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

_as3_all_jars_present(present)
if(NOT present)
  file(MAKE_DIRECTORY "${CACHE_DIR}")
  file(LOCK "${CACHE_DIR}/.lock" GUARD PROCESS TIMEOUT 900)
  _as3_all_jars_present(present)
  if(NOT present)
    message(STATUS "Fetching @apache-royale/royale-js@${VERSION} into ${CACHE_DIR}")
    execute_process(
      COMMAND "${NPM}" install --no-audit --no-fund --prefix "${CACHE_DIR}" "@apache-royale/royale-js@${VERSION}"
      WORKING_DIRECTORY "${CACHE_DIR}"
      RESULT_VARIABLE result)
    _as3_all_jars_present(present)
    if(NOT result EQUAL 0 OR NOT present)
      message(FATAL_ERROR "Could not install the ActionScript compiler (npm exit status ${result}); "
                          "the jars must appear in ${COMPILER_LIB}")
    endif()
  endif()
  file(LOCK "${CACHE_DIR}/.lock" RELEASE)
endif()
