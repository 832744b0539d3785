#pragma once
// The check the hot paths make before a coercion: whether coercing a value
// to a class would give the value back unchanged, so that the coercion
// (out of line, with its error result) can be skipped.
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

// No one tag of values that coerce to a class unchanged (see unchanged_tag).
inline constexpr std::uint8_t kNoUnchangedTag = 0xFF;

// The tag of the values that coerce to `cls` unchanged whatever they hold,
// for the classes that have one (int, Number, Boolean, String), so that a
// hot path can compare a value's tag before it asks coerces_to_itself;
// kNoUnchangedTag for the others.
inline std::uint8_t unchanged_tag(gc::Gc<Class> cls) {
  switch (cls->builtin_type().value_or(BuiltinType::ScriptGlobal)) {
    case BuiltinType::Int: return static_cast<std::uint8_t>(ValueTag::Integer);
    case BuiltinType::Number: return static_cast<std::uint8_t>(ValueTag::Number);
    case BuiltinType::Boolean: return static_cast<std::uint8_t>(ValueTag::Bool);
    case BuiltinType::String: return static_cast<std::uint8_t>(ValueTag::String);
    default: return kNoUnchangedTag;
  }
}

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
