/*
 * Turns script values into the enumeration positions and strings that the text engine's setters
 * store, and builds the errors they return when a value won't do. The argument helpers test for
 * null or undefined first, then coerce to a string, and where a name is wanted look it up last, so
 * an error from the coercion is passed on before any name is matched. Stub reports are handed on
 * to the display natives.
 */
#include "engine_support.hpp"

#include "core/avm2/error_messages.hpp"

#include "../../display/display_object_support.hpp"

namespace kestrune::avm2::text_engine {

Result<std::uint8_t> position_arg(Context& cx, const Value& value, Enumeration enumeration, std::string_view property) {
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, property));
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  const auto position = position_of(enumeration, text.as_wstr());
  if (!position) return std::unexpected(text_natives::not_accepted(cx, property));
  return *position;
}

Result<TextBaseline> baseline_arg(Context& cx, const Value& value, std::string_view property,
                                  bool refuse_use_dominant) {
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, property));
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  const auto baseline = text_baseline_from_name(text.as_wstr());
  // With refuse_use_dominant set, this one known name fails just as an unknown text does; without
  // it, the value comes back like the others.
  if (!baseline || (refuse_use_dominant && *baseline == TextBaseline::UseDominantBaseline))
    return std::unexpected(text_natives::not_accepted(cx, property));
  return *baseline;
}

Result<std::uint8_t> rotation_arg(Context& cx, const Value& value, std::string_view property) {
  const std::uint8_t rotation = OSTREL_TRY(position_arg(cx, value, Enumeration::TextRotation, property));
  // "auto" is in the rotation list, so position_arg finds it and it has to be turned away after
  // the lookup.
  if (rotation == text_rotation::kAuto) return std::unexpected(text_natives::not_accepted(cx, property));
  return rotation;
}

Result<AvmString> non_null_string(Context& cx, const Value& value, std::string_view property) {
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, property));
  return value.coerce_to_string(cx);
}

Error invalid_parameter(Context& cx) { return error::make_error(cx, ErrorId::InvalidParameter); }

void stub_getter(Context& cx, std::string_view cls, std::string_view member) {
  display_natives::stub_getter(cx, cls, member);
}
void stub_setter(Context& cx, std::string_view cls, std::string_view member) {
  display_natives::stub_setter(cx, cls, member);
}
void stub_method(Context& cx, std::string_view cls, std::string_view member) {
  display_natives::stub_method(cx, cls, member);
}

}  // namespace kestrune::avm2::text_engine
