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
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::string
