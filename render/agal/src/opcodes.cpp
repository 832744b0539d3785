#include "render/agal/opcodes.hpp"

#include <array>

#include "base/fatal.hpp"

namespace render::agal {
namespace {

constexpr std::array kOpcodes = {
#define OSTREL_AGAL_OPCODE_ROW(name, number, mnem, srcs, second_kind, dest) \
  OpcodeInfo{Opcode::name, mnem, srcs, SecondOperand::second_kind, dest},
    OSTREL_AGAL_OPCODES(OSTREL_AGAL_OPCODE_ROW)
#undef OSTREL_AGAL_OPCODE_ROW
};

// Opcode number to row index (or -1), for the decoder.
constexpr std::size_t kMaxNumber = 64;
constexpr std::array<int, kMaxNumber> kByNumber = [] {
  std::array<int, kMaxNumber> out{};
  out.fill(-1);
  for (std::size_t i = 0; i < kOpcodes.size(); ++i)
    out[static_cast<std::size_t>(kOpcodes[i].opcode)] = static_cast<int>(i);
  return out;
}();
static_assert(kByNumber[43] == -1 && kByNumber[34] == -1 && kByNumber[45] >= 0, "the gaps of the opcode numbers");

}  // namespace

std::optional<OpcodeInfo> opcode_info(std::uint32_t number) {
  if (number >= kMaxNumber || kByNumber[number] < 0) return std::nullopt;
  return kOpcodes[static_cast<std::size_t>(kByNumber[number])];
}

const OpcodeInfo& info(Opcode opcode) {
  const auto number = static_cast<std::size_t>(opcode);
  if (number >= kMaxNumber || kByNumber[number] < 0) base::fatal("unknown AGAL opcode");
  return kOpcodes[static_cast<std::size_t>(kByNumber[number])];
}

std::string_view mnemonic(Opcode opcode) { return info(opcode).mnemonic; }

std::optional<Opcode> opcode_from_mnemonic(std::string_view text) {
  for (const OpcodeInfo& row : kOpcodes) {
    if (row.mnemonic == text) return row.opcode;
  }
  return std::nullopt;
}

}  // namespace render::agal
