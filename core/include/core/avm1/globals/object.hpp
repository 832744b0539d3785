#pragma once
// Object: the shared native of its members (ASnative category 101),
// toLocaleString, Object called and constructed, and ASSetPropFlags.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::object {

Result<Value> method(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);
Result<Value> to_locale_string(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> as_set_prop_flags(Activation& activation, Object this_object, std::span<const Value> args);

std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::object
