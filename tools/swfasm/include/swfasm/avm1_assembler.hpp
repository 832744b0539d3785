#pragma once
// AVM1 assembly: one action per line, named as the AVM1 disassembler names
// them (Push, DefineFunction2, ...), with the same operand syntax, so a
// listing reads back. Nested blocks (function bodies, With, Try) are the lines
// indented under their action; labels ("loop:") name jump targets within a
// block. The syntax is described in tools/swfasm/README.md.
#include <cstdint>
#include <vector>

#include "swfasm/source.hpp"

namespace swfasm {

// The action bytes of a run of lines (without a terminating End action).
Result<std::vector<std::uint8_t>> assemble_actions(const std::vector<Line>& lines);

}  // namespace swfasm
