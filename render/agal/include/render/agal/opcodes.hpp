#pragma once
// The one table of AGAL opcodes. Each row is one opcode:
//   X(name, number, mnemonic, sources, second, destination)
//   sources      how many source operands the operation reads (0, 1 or 2)
//   second       what the token's second operand field holds: Source (a
//                source field, checked even when the operation reads only
//                one source) or Sampler (tex); els and eif hold Unchecked
//   destination  whether the destination field is written (and checked)
// The decoder, the register checks, the translator and the disassembler all
// read it; adding an opcode is one row here and its case in the translator.
#include <cstdint>
#include <optional>
#include <string_view>

namespace render::agal {

// clang-format off
#define OSTREL_AGAL_OPCODES(X)             \
  X(Mov, 0, "mov", 1, Source, true)        \
  X(Add, 1, "add", 2, Source, true)        \
  X(Sub, 2, "sub", 2, Source, true)        \
  X(Mul, 3, "mul", 2, Source, true)        \
  X(Div, 4, "div", 2, Source, true)        \
  X(Rcp, 5, "rcp", 1, Source, true)        \
  X(Min, 6, "min", 2, Source, true)        \
  X(Max, 7, "max", 2, Source, true)        \
  X(Frc, 8, "frc", 1, Source, true)        \
  X(Sqt, 9, "sqt", 1, Source, true)        \
  X(Rsq, 10, "rsq", 1, Source, true)       \
  X(Pow, 11, "pow", 2, Source, true)       \
  X(Log, 12, "log", 1, Source, true)       \
  X(Exp, 13, "exp", 1, Source, true)       \
  X(Nrm, 14, "nrm", 1, Source, true)       \
  X(Sin, 15, "sin", 1, Source, true)       \
  X(Cos, 16, "cos", 1, Source, true)       \
  X(Crs, 17, "crs", 2, Source, true)       \
  X(Dp3, 18, "dp3", 2, Source, true)       \
  X(Dp4, 19, "dp4", 2, Source, true)       \
  X(Abs, 20, "abs", 1, Source, true)       \
  X(Neg, 21, "neg", 1, Source, true)       \
  X(Sat, 22, "sat", 1, Source, true)       \
  X(M33, 23, "m33", 2, Source, true)       \
  X(M44, 24, "m44", 2, Source, true)       \
  X(M34, 25, "m34", 2, Source, true)       \
  X(Ddx, 26, "ddx", 1, Source, true)       \
  X(Ddy, 27, "ddy", 1, Source, true)       \
  X(Ife, 28, "ife", 2, Source, false)      \
  X(Ine, 29, "ine", 2, Source, false)      \
  X(Ifg, 30, "ifg", 2, Source, false)      \
  X(Ifl, 31, "ifl", 2, Source, false)      \
  X(Els, 32, "els", 0, Unchecked, false)   \
  X(Eif, 33, "eif", 0, Unchecked, false)   \
  X(Kil, 39, "kil", 1, Unchecked, false)   \
  X(Tex, 40, "tex", 1, Sampler, true)      \
  X(Sge, 41, "sge", 2, Source, true)       \
  X(Slt, 42, "slt", 2, Source, true)       \
  X(Seq, 44, "seq", 2, Source, true)       \
  X(Sne, 45, "sne", 2, Source, true)
// clang-format on

enum class Opcode : std::uint8_t {
#define OSTREL_AGAL_OPCODE_ENUM(name, number, mnemonic, sources, second, destination) name = number,
  OSTREL_AGAL_OPCODES(OSTREL_AGAL_OPCODE_ENUM)
#undef OSTREL_AGAL_OPCODE_ENUM
};

// What a token's second operand field holds (see the table).
enum class SecondOperand : std::uint8_t { Source, Sampler, Unchecked };

struct OpcodeInfo {
  Opcode opcode;
  std::string_view mnemonic;
  std::uint8_t sources;
  SecondOperand second;
  bool destination;
};

// The row of an opcode number; nullopt for the numbers the table lacks.
std::optional<OpcodeInfo> opcode_info(std::uint32_t number);
// The row of a known opcode.
const OpcodeInfo& info(Opcode opcode);
std::string_view mnemonic(Opcode opcode);
// The opcode of a mnemonic ("m44"); nullopt for unknown text.
std::optional<Opcode> opcode_from_mnemonic(std::string_view mnemonic);

}  // namespace render::agal
