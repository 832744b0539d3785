/*
 * Maps the math, unary and binary operator enums to their names and properties through tables
 * filled by row macros. The numeric enum value is the table index, so the rows must follow the
 * order of the enumerators. The is_known overloads do the bounds test, and the lookups go through
 * them, so an out-of-range value yields a placeholder instead of a read outside a table.
 */
#include "render/shader_ir/operators.hpp"

#include <array>

namespace render::shader_ir {
namespace {

constexpr std::array kMath = {
#define OSTREL_SHADER_IR_MATH_ROW(fun, name, arity, rule, glsl, unsigned_ok, fragment_only) \
  MathInfo{name, arity, MathRule::rule, glsl, unsigned_ok, fragment_only},
    OSTREL_SHADER_IR_MATH_FUNCTIONS(OSTREL_SHADER_IR_MATH_ROW)
#undef OSTREL_SHADER_IR_MATH_ROW
};
constexpr MathInfo kUnknownMath{"?", 0, MathRule::FloatSame, "", false, false};

// The size is written out, so a fourth row fails to compile, while a missing row would leave an
// empty name that is_known still accepts.
constexpr std::array<std::string_view, 3> kUnaryNames = {
#define OSTREL_SHADER_IR_UNARY_ROW(op, name) name,
    OSTREL_SHADER_IR_UNARY_OPS(OSTREL_SHADER_IR_UNARY_ROW)
#undef OSTREL_SHADER_IR_UNARY_ROW
};

struct BinaryRow {
  std::string_view name;
  std::string_view glsl;
};
constexpr std::array kBinary = {
#define OSTREL_SHADER_IR_BINARY_ROW(op, name, glsl) BinaryRow{name, glsl},
    OSTREL_SHADER_IR_BINARY_OPS(OSTREL_SHADER_IR_BINARY_ROW)
#undef OSTREL_SHADER_IR_BINARY_ROW
};

}  // namespace

bool is_known(MathFunction fun) { return static_cast<std::size_t>(fun) < kMath.size(); }
bool is_known(UnaryOp op) { return static_cast<std::size_t>(op) < kUnaryNames.size(); }
bool is_known(BinaryOp op) { return static_cast<std::size_t>(op) < kBinary.size(); }

const MathInfo& math_info(MathFunction fun) {
  return is_known(fun) ? kMath[static_cast<std::size_t>(fun)] : kUnknownMath;
}
std::string_view unary_name(UnaryOp op) { return is_known(op) ? kUnaryNames[static_cast<std::size_t>(op)] : "?"; }
std::string_view binary_name(BinaryOp op) { return is_known(op) ? kBinary[static_cast<std::size_t>(op)].name : "?"; }
std::string_view binary_glsl(BinaryOp op) { return is_known(op) ? kBinary[static_cast<std::size_t>(op)].glsl : "?"; }

}  // namespace render::shader_ir
