// The type test and the coercion of values against classes.
#include <cmath>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

// The test goes by value rather than tag, so an integer-tagged 5 counts as int, uint and Number
// alike. Classes without a builtin type, and ScriptGlobal, leave the switch for the walk up the
// class chain.
bool Value::is_of_type(gc::Gc<Class> cls) const {
  if (auto type = cls->builtin_type()) {
    switch (*type) {
      case BuiltinType::Int:
        if (is_integer()) return true;
        if (!is_number() || std::isnan(n_)) return false;
        // Clamping before truncating checks range and wholeness in one comparison: 3.0 passes, 3.5
        // becomes 3.0 and fails, and 2147483648.0 is clamped to 2147483647.0 and fails, as the
        // infinities do.
        return n_ == std::trunc(std::clamp(n_, -2147483648.0, 2147483647.0));
      case BuiltinType::Uint:
        if (is_integer()) return i_ >= 0;
        if (!is_number() || std::isnan(n_)) return false;
        return n_ == std::trunc(std::clamp(n_, 0.0, 4294967295.0));
      case BuiltinType::Number: return is_numeric();
      case BuiltinType::Boolean: return is_bool();
      case BuiltinType::Void: return is_undefined();
      case BuiltinType::String: return is_string();
      case BuiltinType::Object: return !is_null_or_undefined();
      case BuiltinType::ScriptGlobal: break;
    }
  }
  if (!is_object()) return false;
  if (cls->is_interface() && !cls->all_interfaces()) base::fatal("Interfaces not yet initialized!");
  return as_object()->instance_class()->has_class_in_chain(cls);
}

Result<Value> Value::coerce_to_type(Context& cx, gc::Gc<Class> cls) const {
  const auto type = cls->builtin_type();
  if (type) {
    switch (*type) {
      case BuiltinType::Int:
        if (is_integer()) return *this;
        return Value(OSTREL_TRY(coerce_to_i32(cx)));
      case BuiltinType::Uint:
        // A negative integer wraps modulo 2^32, so -1 becomes 4294967295.
        if (is_integer()) return Value::from_u32(static_cast<std::uint32_t>(i_));
        return Value::from_u32(OSTREL_TRY(coerce_to_u32(cx)));
      case BuiltinType::Number:
        if (is_integer()) return Value(static_cast<double>(i_));
        if (is_number()) return *this;
        return Value(OSTREL_TRY(coerce_to_number(cx)));
      case BuiltinType::Boolean: return Value(coerce_to_boolean());
      default: break;
    }
  }
  // The numeric classes and Boolean have returned by now. Undefined becomes null for the rest,
  // except under Void, where null becomes undefined. This has to precede the String case, or null
  // would reach coerce_to_string.
  if (is_null_or_undefined()) return type == BuiltinType::Void ? Value::undefined() : Value::null();
  if (type == BuiltinType::Object) return *this;
  if (type == BuiltinType::String) return Value(OSTREL_TRY(coerce_to_string(cx)));
  if (is_of_type(cls)) return *this;
  return std::unexpected(error_messages::make_error_1034(cx, *this, cls));
}

}  // namespace kestrune::avm2
