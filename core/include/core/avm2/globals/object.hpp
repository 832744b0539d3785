#pragma once
// Natives of Object that read class and prototype relations, and the
// allocator that refuses classes which cannot be instantiated.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::object {

// Object._toString(value): an object's string form; a primitive's
// "[object Boolean|Number|String]"; "[object null]" and "[object void]"
// for null and undefined.
Result<Value> _to_string(Context& cx, Value receiver, std::span<const Value> args);
// o.isPrototypeOf(v): whether o is on v's prototype chain.
Result<Value> is_prototype_of(Context& cx, Value receiver, std::span<const Value> args);
// ArgumentError #2012 naming the class side ("JSON$").
Result<avm2::Object> refuse_instantiation(Context& cx, gc::Gc<ClassObjectData> class_object);

}  // namespace kestrune::avm2::globals::object
