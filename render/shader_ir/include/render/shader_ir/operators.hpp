#pragma once
// The operators and functions of expressions, each from one table that the
// validator, the debug form and the back end all read: adding an entry is one
// line here and, where it needs a rule of its own, one case in the validator.
#include <cstdint>
#include <string_view>

namespace render::shader_ir {

// X(op, debug name)
#define OSTREL_SHADER_IR_UNARY_OPS(X) \
  X(Negate, "negate")                 \
  X(LogicalNot, "not")                \
  X(BitwiseNot, "bit_not")

// X(op, debug name, GLSL operator for scalars)
#define OSTREL_SHADER_IR_BINARY_OPS(X) \
  X(Add, "add", "+")                   \
  X(Subtract, "sub", "-")              \
  X(Multiply, "mul", "*")              \
  X(Divide, "div", "/")                \
  X(Remainder, "rem", "%")             \
  X(Equal, "eq", "==")                 \
  X(NotEqual, "ne", "!=")              \
  X(Less, "lt", "<")                   \
  X(LessEqual, "le", "<=")             \
  X(Greater, "gt", ">")                \
  X(GreaterEqual, "ge", ">=")          \
  X(LogicalAnd, "and", "&&")           \
  X(LogicalOr, "or", "||")

// How a math function's arguments and result are typed:
// FloatSame     f32 scalars or vectors, all arguments of one type, result of that type
// NumericSame   f32 or i32 (u32 too for min, max, clamp), all of one type, result of that type
// FloatVector   f32 vectors of one type, result of that type
// FloatToScalar f32 scalars or vectors of one type, result f32
// VectorToScalar f32 vectors of one type, result f32
// Cross         two vec3<f32>, result vec3<f32>
// Transpose     one square matrix, result the same matrix type
enum class MathRule : std::uint8_t {
  FloatSame,
  NumericSame,
  FloatVector,
  FloatToScalar,
  VectorToScalar,
  Cross,
  Transpose
};

// X(function, debug name, arity, rule, GLSL spelling, unsigned allowed, fragment stage only)
#define OSTREL_SHADER_IR_MATH_FUNCTIONS(X)                                 \
  X(Abs, "abs", 1, NumericSame, "abs", false, false)                       \
  X(Min, "min", 2, NumericSame, "min", true, false)                        \
  X(Max, "max", 2, NumericSame, "max", true, false)                        \
  X(Clamp, "clamp", 3, NumericSame, "clamp", true, false)                  \
  X(Saturate, "saturate", 1, FloatSame, "", false, false)                  \
  X(Floor, "floor", 1, FloatSame, "floor", false, false)                   \
  X(Ceil, "ceil", 1, FloatSame, "ceil", false, false)                      \
  X(Trunc, "trunc", 1, FloatSame, "trunc", false, false)                   \
  X(Fract, "fract", 1, FloatSame, "fract", false, false)                   \
  X(RoundEven, "roundEven", 1, FloatSame, "roundEven", false, false)       \
  X(Sqrt, "sqrt", 1, FloatSame, "sqrt", false, false)                      \
  X(InverseSqrt, "inverseSqrt", 1, FloatSame, "inversesqrt", false, false) \
  X(Sin, "sin", 1, FloatSame, "sin", false, false)                         \
  X(Cos, "cos", 1, FloatSame, "cos", false, false)                         \
  X(Tan, "tan", 1, FloatSame, "tan", false, false)                         \
  X(Asin, "asin", 1, FloatSame, "asin", false, false)                      \
  X(Acos, "acos", 1, FloatSame, "acos", false, false)                      \
  X(Atan, "atan", 1, FloatSame, "atan", false, false)                      \
  X(Atan2, "atan2", 2, FloatSame, "atan", false, false)                    \
  X(Pow, "pow", 2, FloatSame, "pow", false, false)                         \
  X(Exp, "exp", 1, FloatSame, "exp", false, false)                         \
  X(Exp2, "exp2", 1, FloatSame, "exp2", false, false)                      \
  X(Log, "log", 1, FloatSame, "log", false, false)                         \
  X(Log2, "log2", 1, FloatSame, "log2", false, false)                      \
  X(Sign, "sign", 1, NumericSame, "sign", false, false)                    \
  X(Step, "step", 2, FloatSame, "step", false, false)                      \
  X(Mix, "mix", 3, FloatSame, "mix", false, false)                         \
  X(Normalize, "normalize", 1, FloatVector, "normalize", false, false)     \
  X(Length, "length", 1, FloatToScalar, "length", false, false)            \
  X(Distance, "distance", 2, FloatToScalar, "distance", false, false)      \
  X(Dot, "dot", 2, VectorToScalar, "dot", false, false)                    \
  X(Cross, "cross", 2, Cross, "cross", false, false)                       \
  X(Transpose, "transpose", 1, Transpose, "transpose", false, false)       \
  X(Dpdx, "dpdx", 1, FloatSame, "dFdx", false, true)                       \
  X(Dpdy, "dpdy", 1, FloatSame, "dFdy", false, true)

enum class UnaryOp : std::uint8_t {
#define OSTREL_SHADER_IR_ENUM1(op, name) op,
  OSTREL_SHADER_IR_UNARY_OPS(OSTREL_SHADER_IR_ENUM1)
#undef OSTREL_SHADER_IR_ENUM1
};

enum class BinaryOp : std::uint8_t {
#define OSTREL_SHADER_IR_ENUM2(op, name, glsl) op,
  OSTREL_SHADER_IR_BINARY_OPS(OSTREL_SHADER_IR_ENUM2)
#undef OSTREL_SHADER_IR_ENUM2
};

enum class MathFunction : std::uint8_t {
#define OSTREL_SHADER_IR_ENUM_MATH(fun, name, arity, rule, glsl, unsigned_ok, fragment_only) fun,
  OSTREL_SHADER_IR_MATH_FUNCTIONS(OSTREL_SHADER_IR_ENUM_MATH)
#undef OSTREL_SHADER_IR_ENUM_MATH
};

enum class RelationalFunction : std::uint8_t { Any, All };

struct MathInfo {
  std::string_view name;
  std::uint8_t arity;
  MathRule rule;
  std::string_view glsl;  // empty where the back end writes the function out
  bool unsigned_ok;
  bool fragment_only;
};

const MathInfo& math_info(MathFunction fun);
// Out-of-range values (from a malformed module) give "?" and arity 0.
bool is_known(MathFunction fun);
bool is_known(UnaryOp op);
bool is_known(BinaryOp op);
std::string_view unary_name(UnaryOp op);
std::string_view binary_name(BinaryOp op);
std::string_view binary_glsl(BinaryOp op);
inline bool is_comparison(BinaryOp op) { return op >= BinaryOp::Equal && op <= BinaryOp::GreaterEqual; }
inline bool is_logical(BinaryOp op) { return op == BinaryOp::LogicalAnd || op == BinaryOp::LogicalOr; }

}  // namespace render::shader_ir
