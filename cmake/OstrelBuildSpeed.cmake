# Settings that make builds cheaper without changing what is built: the
# compiler cache, paths that do not depend on the checkout's folder, and a
# faster linker when the machine has one.
include_guard(GLOBAL)

# Paths in debug information and __FILE__ are written relative to the
# checkout, so a clone in another folder compiles to the same objects.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")

# ccache keys its entries on paths relative to the checkout (base folder) and
# leaves the build folder out of the key, so that a fresh clone elsewhere (CI
# runs in one) hits the entries of the developer's own build.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  execute_process(COMMAND "${CCACHE_PROGRAM}" --version OUTPUT_VARIABLE _ccache_version_text ERROR_QUIET)
  string(REGEX MATCH "version ([0-9]+\\.[0-9]+)" _ccache_version "${_ccache_version_text}")
  set(_ccache_version "${CMAKE_MATCH_1}")
  if(_ccache_version VERSION_LESS 4.0)
    message(NOTICE "ccache ${_ccache_version} is older than 4.0: clones in other folders will not share its cache")
  endif()
  set(_launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
else()
  message(NOTICE "ccache not found: every build compiles from scratch")
endif()

# About fifty programs link the whole engine; mold links them several times
# faster than the default linker.
find_program(OSTREL_MOLD mold)
if(OSTREL_MOLD)
  add_link_options(-fuse-ld=mold)
else()
  message(NOTICE "mold not found: linking with the default linker")
endif()

# At -g1 (line tables and function names, no variables) GCC still tracks the
# locations of variables, which costs up to a quarter of a test batch's
# compile time for information it then leaves out.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS_RELWITHDEBINFO MATCHES "(^| )-g1( |$)")
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-fno-var-tracking;-fno-var-tracking-assignments>")
endif()
