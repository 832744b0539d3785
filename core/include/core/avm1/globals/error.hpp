#pragma once
// Error: the class scripts throw. No payload: the message is the property
// `message`, with "Error" on the prototype.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::error {

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::error
