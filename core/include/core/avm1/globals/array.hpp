#pragma once
// Array: the constructor and its function form, the generic methods (they
// work on any object with a "length"), and the five sort-option constants.
// The same methods answer ASnative category 252 by index.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::array {

Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> native(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

// A new array of the values, with the running environment's Array.prototype.
Object new_array(Activation& activation, std::span<const Value> values);

}  // namespace kestrune::avm1::globals::array
