#pragma once
// Reflection: the class names of values, definitions found by name, and the
// plain-object description of a class (describeTypeJSON).
#include <cstdint>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
class Class;
class Method;
}  // namespace kestrune::avm2

namespace kestrune::avm2::globals {

// The class a value's type names: int for integers in -2^28 ..< 2^28 (also
// as exactly-integral Numbers other than -0), Number for other numbers,
// Boolean, String, void, null, and an object's own class (a class object's
// class half).
gc::Gc<Class> class_of_value(const Context& cx, const Value& value);

}  // namespace kestrune::avm2::globals

namespace kestrune::avm2::globals::flash::utils {

Result<Value> get_qualified_class_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_qualified_superclass_name(Context& cx, Value receiver, std::span<const Value> args);
// ArgumentError #1507 for null; ReferenceError #1065 when nothing has the name.
Result<Value> get_definition_by_name(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::utils

namespace kestrune::avm2::globals::avm_reflect {

// The flag bits of describeTypeJSON; bits from 2048 up are ignored.
enum DescribeFlags : std::uint32_t {
  HIDE_NSURI_METHODS = 1,
  INCLUDE_BASES = 2,
  INCLUDE_INTERFACES = 4,
  INCLUDE_VARIABLES = 8,
  INCLUDE_ACCESSORS = 16,
  INCLUDE_METHODS = 32,
  INCLUDE_METADATA = 64,
  INCLUDE_CONSTRUCTOR = 128,
  INCLUDE_TRAITS = 256,
  USE_ITRAITS = 512,
  HIDE_OBJECT = 1024,
};

// (value, flags): the description object, or null under USE_ITRAITS for a
// value that is not a class object.
Result<Value> describe_type_json(Context& cx, Value receiver, std::span<const Value> args);
// {type, optional} for each declared parameter of the method, in order.
Value describe_params(Context& cx, const Method& method);

}  // namespace kestrune::avm2::globals::avm_reflect
