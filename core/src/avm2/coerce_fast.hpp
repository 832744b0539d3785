#pragma once
// The check the hot paths make before a coercion: whether coercing a value
// to a class would give the value back unchanged, so that the coercion
// (out of line, with its error result) can be skipped.
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

// True only where Value::coerce_to_type(cls) returns the value itself; false
// leaves the case to that coercion.
inline bool coerces_to_itself(const Value& v, gc::Gc<Class> cls) {
  const std::optional<BuiltinType> type = cls->builtin_type();
  if (!type) return v.is_object() && v.as_object()->instance_class() == cls;
  switch (*type) {
    case BuiltinType::Int: return v.is_integer();
    case BuiltinType::Number: return v.is_number();
    case BuiltinType::Boolean: return v.is_bool();
    case BuiltinType::String: return v.is_string();
    case BuiltinType::Object: return !v.is_null_or_undefined();
    default: return false;
  }
}

}  // namespace kestrune::avm2
