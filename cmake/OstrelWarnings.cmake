# Compiler warnings fail the build in CI, so that a change adding one cannot
# pass unnoticed; a developer's own build keeps them as warnings. CI is told
# apart by its CI environment variable (any value but a false one such as 0
# or false) when the build folder is first configured; -D with the option
# below sets it either way.
include_guard(GLOBAL)

set(_ostrel_ci "$ENV{CI}")
if(_ostrel_ci)
  set(_ostrel_warnings_as_errors ON)
else()
  set(_ostrel_warnings_as_errors OFF)
endif()
option(OSTREL_WARNINGS_AS_ERRORS "Compile with warnings as errors (on by default when CI is set)"
       ${_ostrel_warnings_as_errors})
# Read by every target made after this point: include before the first one.
set(CMAKE_COMPILE_WARNING_AS_ERROR ${OSTREL_WARNINGS_AS_ERRORS})

# In the sanitizer build (-O1 with the sanitizers' instrumentation) GCC 12
# reports the move of a temporary std::variant or std::optional (into a
# vector, a parameter, a returned optional) as a read of the storage of
# alternatives it does not hold: the JSON tree, the shader statements, the
# fill styles, the stub texts. The default build keeps the warning: its -O2
# analysis of the same code gives none of those reports.
if(OSTREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()
