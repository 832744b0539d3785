#pragma once
// Members of string values read and called without the box the String
// constructor would make for them. A call on a string value boxes it first;
// when the global String is the built-in constructor, the box is fully known
// (its own properties, its prototype, its payload), so a method the box would
// find among the built-in natives can run on the string itself, and `length`
// is the string's. Each form here answers nothing whenever the box could
// behave differently or the read would run a script; the caller then boxes.
#include <optional>
#include <span>

#include "core/avm1/activation.hpp"

namespace kestrune::avm1 {

// `s.length` (any case below SWF 7) on a string value.
std::optional<double> unboxed_string_length(Activation& activation, Value target, AvmString name);

// `s.name(args)` on a string value when the method is one of String.prototype's
// own natives: its result.
Result<std::optional<Value>> call_unboxed_string_method(Activation& activation, AvmString receiver, AvmString name,
                                                        std::span<const Value> args);

}  // namespace kestrune::avm1
