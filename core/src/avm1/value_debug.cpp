/*
 * Turns a script value into a one-line text that names its type and, apart from undefined and
 * null, its content: an object shows its address, so two objects with equal properties still print
 * differently, and a clip shows its path.
 */
#include "core/avm1/value_debug.hpp"

#include <fmt/format.h>

#include "core/avm1/number.hpp"

namespace kestrune::avm1 {

std::string value_debug(Value value) {
  switch (value.tag()) {
    case Value::Tag::Undefined: return "Undefined";
    case Value::Tag::Null: return "Null";
    case Value::Tag::Bool: return value.as_bool_unchecked() ? "Bool(true)" : "Bool(false)";
    case Value::Tag::Number: return fmt::format("Number({})", number_text(value.as_number_unchecked()));
    case Value::Tag::String: return fmt::format("String({:?})", value.as_string_unchecked());
    case Value::Tag::Object:
      return fmt::format("Object({})", static_cast<const void*>(value.as_object_unchecked().cell().as_gc().get()));
    case Value::Tag::MovieClip: return fmt::format("MovieClip({:?})", value.as_clip_unchecked().path().full_path);
  }
  return "Undefined";
}

}  // namespace kestrune::avm1
