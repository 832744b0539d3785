#pragma once
// String: the boxing class of strings (its members come with the String class).
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::string {

Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::string
