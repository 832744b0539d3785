/*
 * Checks the opcode tables at compile time: a misordered mnemonic or a changed number of kinds or
 * legal opcodes stops the build.
 */
#include "swf/avm2/opcodes.hpp"

namespace swf::avm2 {
namespace {

constexpr bool mnemonics_sorted() {
  for (std::size_t i = 1; i < OP_KIND_COUNT; ++i) {
    // Strict less-than also rejects equal neighbours, so a sorted table has no duplicate
    // mnemonics.
    if (!(OP_INFO[i - 1].mnemonic < OP_INFO[i].mnemonic)) return false;
  }
  return true;
}
static_assert(mnemonics_sorted(), "the opcode table must stay in alphabetical order of mnemonics");

constexpr std::size_t legal_count() {
  std::size_t n = 0;
  for (const OpcodeDecoding& d : OPCODE_DECODING) n += d.legal ? 1 : 0;
  return n;
}
static_assert(OP_KIND_COUNT == 159 && legal_count() == 167, "every accepted opcode appears once");

}  // namespace
}  // namespace swf::avm2
