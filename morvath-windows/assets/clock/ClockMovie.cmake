# The built-in clock-face movie: assembled from clock_face.swfasm at build time
# and compiled into the program as a byte array.
#
# ostrel_clock_movie(<target>)
#   Builds clock_face.swf in <binary dir>/clock_movie, writes its bytes as the
#   initialiser list clock_face_bytes.inc beside it, adds that file to <target>'s
#   sources and its folder to <target>'s private include path.
set(OSTREL_CLOCK_MOVIE_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# The assembler's CMake function comes with the tools, which the root adds
# after the shell; the function only names the swfasm target, which may be
# defined later.
if(NOT COMMAND ostrel_swfasm)
  include("${CMAKE_SOURCE_DIR}/tools/swfasm/SwfAsm.cmake")
endif()

function(ostrel_clock_movie target)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/clock_movie")
  set(movie "${dir}/clock_face.swf")
  set(bytes "${dir}/clock_face_bytes.inc")
  ostrel_swfasm(ostrel_clock_face_swf
    SOURCE "${OSTREL_CLOCK_MOVIE_SOURCE_DIR}/clock_face.swfasm"
    OUTPUT "${movie}"
    DEPENDS /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  add_custom_command(OUTPUT "${bytes}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${movie}" "-DOUTPUT=${bytes}"
            -P "${OSTREL_CLOCK_MOVIE_SOURCE_DIR}/embed_bytes.cmake"
    DEPENDS "${movie}" ostrel_clock_face_swf "${OSTREL_CLOCK_MOVIE_SOURCE_DIR}/embed_bytes.cmake"
    COMMENT "Embedding the clock-face movie"
    VERBATIM)
  target_sources(${target} PRIVATE "${bytes}")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
