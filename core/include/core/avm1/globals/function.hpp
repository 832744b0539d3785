#pragma once
// Function: the constructor's two forms and Function.prototype.call / apply.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::function {

// apply reads at most this many elements of its array-like, whatever its
// `length` says, so a hostile length cannot exhaust memory.
inline constexpr std::int32_t kMaxApplyArguments = 65535;

Result<Value> call_native(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::function
