#pragma once
// The native of Class: the prototype of a class object's instances.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::class_ {

// Undefined for a receiver that is not a class object.
Result<Value> get_prototype(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::class_
