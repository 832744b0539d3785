#pragma once
// Boolean: the boxing class of truth values.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::boolean {

Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::boolean
