#pragma once
// `super` inside a function: an object without storage of its own standing
// for the activation's `this` one prototype level further up.
#include <cstdint>
#include <span>

#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"

namespace kestrune::avm1::super_object {

Object make(StringContext& sc, Object this_object, std::uint8_t depth);
// super(args): the __constructor__ found `depth` levels up from `this`, run
// on `this`.
Result<Value> call(Activation& activation, Object super, std::span<const Value> args);

}  // namespace kestrune::avm1::super_object
