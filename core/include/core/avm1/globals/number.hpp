#pragma once
// Number: the boxing class of numbers and its radix text.
#include <span>
#include <string>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::number {

Result<Value> call(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
// The digits of the number in a radix of 2 to 36 other than 10.
std::string radix_text(double number, std::int32_t radix);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::number
