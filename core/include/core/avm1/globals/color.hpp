#pragma once
// Color: an object holding only its target; every call resolves the target
// again from the calling timeline and reads or changes that clip's own
// colour transform.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::color {

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::color
