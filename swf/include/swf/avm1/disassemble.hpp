#pragma once
// A readable listing of AVM1 actions for developer tools: one line per action
// with its offset in the code, its name and its operands; the blocks of
// functions, With and Try are listed indented under their action. A read
// failure is listed as an error line and ends the listing of that block.
#include <string>

#include "swf/types.hpp"

namespace swf::avm1 {

// Appends the listing of `code` to `out`. `indent` spaces prefix every line.
void disassemble(Bytes code, std::string& out, unsigned indent = 0);

}  // namespace swf::avm1
