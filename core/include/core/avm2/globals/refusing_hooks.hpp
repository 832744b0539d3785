#pragma once
// The class hooks of built-in classes that cannot be constructed or called:
// each fails before anything is allocated.
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals {

namespace class_ {
// `new Class()`: TypeError #1115 naming "Class$".
Result<avm2::Object> refuse_allocation(Context& cx, gc::Gc<ClassObjectData> class_object);
// ArgumentError #2012: classes only the engine makes instances of.
Result<avm2::Object> refuse_instantiation(Context& cx, gc::Gc<ClassObjectData> class_object);
}  // namespace class_

namespace vector {
// `new Vector()` of the generic class: TypeError #1007.
Result<avm2::Object> refuse_generic(Context& cx, gc::Gc<ClassObjectData> class_object);
}  // namespace vector

namespace math {
// `new Math()`: TypeError #1076; `Math()`: TypeError #1075.
Result<avm2::Object> refuse_construction(Context& cx, gc::Gc<ClassObjectData> class_object);
Result<Value> refuse_call(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace math

}  // namespace kestrune::avm2::globals
