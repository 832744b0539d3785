#pragma once
// Expressions live in their function's arena and refer to each other by
// handle; an operand always has a smaller handle than its user. A computed
// expression has a value only where an emit statement evaluates it; literals,
// zero values, arguments, variable references and call results need none.
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "render/shader_ir/handle.hpp"
#include "render/shader_ir/operators.hpp"
#include "render/shader_ir/types.hpp"

namespace render::shader_ir {

struct Literal {
  std::variant<float, std::int32_t, std::uint32_t, bool> value;
};
struct ZeroValue {
  TypeHandle type;
};
// A vector from scalars and smaller vectors, a matrix from its columns, or a
// struct from its members.
struct Compose {
  TypeHandle type;
  std::vector<ExprHandle> components;
};
struct Splat {
  std::uint8_t size = 4;
  ExprHandle value;
};
struct Swizzle {
  std::uint8_t size = 4;
  ExprHandle vector;
  std::array<std::uint8_t, 4> pattern{0, 1, 2, 3};
};
// A component, column, element or member by a constant index; on a pointer
// it gives a pointer.
struct AccessIndex {
  ExprHandle base;
  std::uint32_t index = 0;
};
// A component, column or element by a computed i32 or u32 index, clamped to
// the last one.
struct Access {
  ExprHandle base;
  ExprHandle index;
};
struct FunctionArgument {
  std::uint32_t index = 0;
};
// A pointer to a uniform or private global; a handle global (texture,
// sampler) is its value.
struct GlobalVariable {
  GlobalHandle global;
};
struct LocalVariable {
  LocalHandle local;
};
struct Load {
  ExprHandle pointer;
};
// Samples with automatic level of detail.
struct ImageSample {
  ExprHandle image;
  ExprHandle sampler;
  ExprHandle coordinate;
};
// The width and height of level 0, as vec2<u32>.
struct ImageSize {
  ExprHandle image;
};
struct Unary {
  UnaryOp op = UnaryOp::Negate;
  ExprHandle expr;
};
struct Binary {
  BinaryOp op = BinaryOp::Add;
  ExprHandle left;
  ExprHandle right;
};
// `accept` when the scalar bool `condition` holds, else `reject`.
struct Select {
  ExprHandle condition;
  ExprHandle accept;
  ExprHandle reject;
};
struct Relational {
  RelationalFunction fun = RelationalFunction::Any;
  ExprHandle argument;
};
struct Math {
  MathFunction fun = MathFunction::Abs;
  std::array<ExprHandle, 3> args{};  // the first `arity` are used
};
// A numeric conversion to `kind`, component by component.
struct As {
  ExprHandle expr;
  ScalarKind kind = ScalarKind::F32;
};
// The value returned by the call statement that names this expression.
struct CallResult {
  FunctionHandle function;
};

using Expression =
    std::variant<Literal, ZeroValue, Compose, Splat, Swizzle, AccessIndex, Access, FunctionArgument, GlobalVariable,
                 LocalVariable, Load, ImageSample, ImageSize, Unary, Binary, Select, Relational, Math, As, CallResult>;

// False for the expressions that have a value without being evaluated.
inline bool needs_emit(const Expression& e) {
  return !(std::holds_alternative<Literal>(e) || std::holds_alternative<ZeroValue>(e) ||
           std::holds_alternative<FunctionArgument>(e) || std::holds_alternative<GlobalVariable>(e) ||
           std::holds_alternative<LocalVariable>(e) || std::holds_alternative<CallResult>(e));
}

inline Expression literal(float v) { return Literal{v}; }
inline Expression literal(std::int32_t v) { return Literal{v}; }
inline Expression literal(std::uint32_t v) { return Literal{v}; }
inline Expression literal(bool v) { return Literal{v}; }

}  // namespace render::shader_ir
