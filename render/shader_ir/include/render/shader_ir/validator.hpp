#pragma once
// The gate between the translators and the GPU: infers the type of every
// expression and checks the module (operands, stores, evaluation order and
// dominance, bindings and locations, built-ins, uniform layouts, returns,
// limits). A malformed module is an error value naming its culprit in the
// debug form; nothing a module holds can make validation crash or recurse
// without bound.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "render/shader_ir/module.hpp"

namespace render::shader_ir {

// The type of a value, independent of whether the arena holds it: inferred
// vectors need no arena entry. Arrays, structs, images and samplers are named
// by their arena handle.
struct ValueType {
  enum class Shape : std::uint8_t { Scalar, Vector, Matrix, Array, Struct, Image, Sampler };
  Shape shape = Shape::Scalar;
  ScalarKind kind = ScalarKind::F32;
  std::uint8_t size = 1;  // vector width; matrix columns
  std::uint8_t rows = 0;  // matrix rows
  TypeHandle type{};      // arrays, structs, images, samplers
  bool operator==(const ValueType&) const = default;

  static ValueType scalar(ScalarKind kind) { return {Shape::Scalar, kind, 1, 0, {}}; }
  static ValueType vector(ScalarKind kind, std::uint8_t size) { return {Shape::Vector, kind, size, 0, {}}; }
  static ValueType matrix(std::uint8_t columns, std::uint8_t rows) {
    return {Shape::Matrix, ScalarKind::F32, columns, rows, {}};
  }
  bool is_numeric_or_bool() const { return shape == Shape::Scalar || shape == Shape::Vector; }
  // Components of a scalar or vector.
  std::uint8_t width() const { return shape == Shape::Vector ? size : 1; }
};

// An expression's type: a value, or a pointer to a value in an address space.
struct ExprType {
  ValueType value;
  bool pointer = false;
  AddressSpace space = AddressSpace::Private;  // pointers only (Private also for locals)
  bool operator==(const ExprType&) const = default;
};

// What validation learnt, for the back end.
struct FunctionInfo {
  std::vector<ExprType> types;     // one per expression
  std::uint64_t entry_points = 0;  // bit i: entry point i reaches this function
  bool uses_kill = false;          // itself or through its calls
  bool uses_derivatives = false;
};
struct ModuleInfo {
  std::vector<FunctionInfo> functions;
  std::vector<FunctionInfo> entry_points;
};

// X(kind, debug name)
#define OSTREL_SHADER_IR_VALIDATION_ERRORS(X)   \
  X(InvalidHandle, "invalid handle")            \
  X(InvalidType, "invalid type")                \
  X(InvalidGlobal, "invalid global")            \
  X(InvalidOperand, "invalid operand")          \
  X(NotEmitted, "used before it is evaluated")  \
  X(EmittedTwice, "evaluated twice")            \
  X(InvalidStore, "invalid store")              \
  X(InvalidCondition, "invalid condition")      \
  X(InvalidCall, "invalid call")                \
  X(InvalidReturn, "invalid return")            \
  X(InvalidLocal, "invalid local")              \
  X(DuplicateBinding, "duplicate binding")      \
  X(DuplicateLocation, "duplicate location")    \
  X(InvalidBuiltIn, "invalid built-in")         \
  X(InvalidEntryPoint, "invalid entry point")   \
  X(InvalidLayout, "invalid uniform layout")    \
  X(StageMismatch, "not allowed in this stage") \
  X(NestingTooDeep, "blocks nested too deeply") \
  X(TooManyExpressions, "too many expressions")

enum class ValidationErrorKind : std::uint8_t {
#define OSTREL_SHADER_IR_VALIDATION_ENUM(kind, name) kind,
  OSTREL_SHADER_IR_VALIDATION_ERRORS(OSTREL_SHADER_IR_VALIDATION_ENUM)
#undef OSTREL_SHADER_IR_VALIDATION_ENUM
};
std::string_view validation_error_name(ValidationErrorKind kind);

struct ValidationError {
  ValidationErrorKind kind;
  std::string detail;      // what is wrong, in words
  std::string function;    // "function 0 'name'" or "entry point 0 'name'"; empty outside functions
  std::string statement;   // "statement 2.accept.0: store e3 e7"; empty when not in one
  std::string expression;  // "e7 = compose vec3<f32> e4 e5 e6"; empty when none is at fault
  std::string message() const;
};

base::Result<ModuleInfo, ValidationError> validate(const Module& module);

// The value type an arena type stands for (nullopt for a handle the arena
// does not hold).
std::optional<ValueType> value_type_of(const TypeArena& types, TypeHandle handle);

}  // namespace render::shader_ir
