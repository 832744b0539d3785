# ostrel_swfasm(<target> SOURCE <file.swfasm> OUTPUT <file.swf> [DEPENDS <files...>])
# Assembles a movie at build time. SOURCE is relative to the calling folder,
# OUTPUT to its build folder; DEPENDS lists further inputs (font files).
include_guard(GLOBAL)

function(ostrel_swfasm target)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "DEPENDS" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "ostrel_swfasm(${target}) needs SOURCE and OUTPUT")
  endif()
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(output_dir "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_dir}"
    COMMAND swfasm -o "${output}" "${source}"
    DEPENDS swfasm "${source}" ${ARG_DEPENDS}
    COMMENT "Assembling ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
