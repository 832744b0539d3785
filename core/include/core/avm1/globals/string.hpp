#pragma once
// String: the boxing class of strings and its thirteen methods. Every method
// converts its receiver with ToString; positions and lengths count 16-bit
// units.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::string {

Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
// A prototype method's form for a receiver given as a value: the object it was
// called on or a string value, which then needs no box. The string value
// stands for the box the built-in constructor would make, so callers use it
// only when that constructor is the one in force.
using UnboxedMethod = Result<Value> (*)(Activation& activation, Value receiver, std::span<const Value> args);
// The unboxed form of the native behind one of the prototype's methods; null
// for any other native.
UnboxedMethod unboxed_form(NativeFunction method);
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::string
