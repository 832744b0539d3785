# Writes a file's bytes as a C++ initialiser list ("0x43,0x57,...", sixteen to a
# line), to be included between the braces of a byte array.
#   cmake -DINPUT=<file> -DOUTPUT=<file.inc> -P embed_bytes.cmake
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed_bytes.cmake needs -DINPUT=<file> and -DOUTPUT=<file>")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line per sixteen bytes keeps the generated file readable in a diff tool
# (CMake's regular expressions have no counted repeats).
string(REPEAT "0x..," 16 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n${bytes}\n")
