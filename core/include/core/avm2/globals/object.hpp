#pragma once
// Natives of Object: the own-property and enumerability tests (alike on
// objects and primitive values), the class and prototype relations, its
// call handler and constructor, and the allocator that refuses classes which
// cannot be instantiated.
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
// o.hasOwnProperty(name): the object kind decides; a primitive answers from
// the public traits of its class.
Result<Value> has_own_property(Context& cx, Value receiver, std::span<const Value> args);
// o.propertyIsEnumerable(name): false for primitives, without converting name.
Result<Value> property_is_enumerable(Context& cx, Value receiver, std::span<const Value> args);
// Object._setPropertyIsEnumerable(o, name, flag): never creates a property;
// ReferenceError #1056 on a primitive.
Result<Value> _set_property_is_enumerable(Context& cx, Value receiver, std::span<const Value> args);
// Object(...) and `new Object(v)`: v itself when it is neither undefined nor
// null, else a new plain object. The call handler is shared by the classes
// whose call constructs (Error and its subclasses, Array, Function, Namespace).
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
// ArgumentError #2012 naming the class side ("JSON$").
Result<avm2::Object> refuse_instantiation(Context& cx, gc::Gc<ClassObjectData> class_object);

}  // namespace kestrune::avm2::globals::object
