/*
 * Declares the natives behind TextField's methods, which share one signature: the activation, the
 * receiver and the argument span. A receiver without a text field yields a default Value, and an
 * argument coercion that fails passes its error out through the Result.
 */
#pragma once
// TextField's methods, each over the field behind its receiver.
#include <span>

#include "core/avm1/value.hpp"

namespace kestrune::avm1::globals::text_field {

Result<Value> replace_sel(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> replace_text(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> set_text_format(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> get_text_format(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> get_new_text_format(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> set_new_text_format(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> remove_text_field(Activation& activation, Object this_object, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::text_field
