#pragma once
// Readable listings of ABC files for developer tools: the pools' sizes, the
// scripts, classes and methods with their traits, and every method body's
// instructions with their operands resolved against the pools where the index
// is in range (an index out of range is shown as "#n?").
#include <string>

#include "swf/avm2/types.hpp"
#include "swf/types.hpp"

namespace swf::avm2 {

// A multiname as text: "flash.display::Sprite", "*", "[ns1, ns2]::name",
// "Vector.<int>".
std::string multiname_text(const types::AbcFile& file, types::Index<types::Multiname> index);

// Appends one line per instruction of `code` (offset, mnemonic, operands). A
// decoding failure is listed as an error line and ends the listing.
void disassemble(const types::AbcFile& file, Bytes code, std::string& out, unsigned indent = 0);

// Appends the listing of the whole file.
void dump(const types::AbcFile& file, std::string& out);

}  // namespace swf::avm2
