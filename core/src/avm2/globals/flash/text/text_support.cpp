/*
 * Small builders for errors and script values. The error functions only create the error, so the
 * caller must still return it as its own failure.
 */
#include "text_support.hpp"

#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::text_natives {

Error null_parameter(Context& cx, std::string_view name) {
  const error_messages::ErrorArg which[] = {name};
  return error::make_error_with(cx, ErrorId::NullParameter, which);
}

Error not_accepted(Context& cx, std::string_view name) {
  const error_messages::ErrorArg which[] = {name};
  return error::make_error_with(cx, ErrorId::ParameterNotAccepted, which);
}

Error out_of_bounds(Context& cx) { return error::make_error(cx, ErrorId::IndexOutOfBounds); }

Value string_value(Context& cx, wstr::WStr text) { return Value(AvmString::new_wstr(cx.mc, text)); }

Value static_string(Context& cx, std::string_view text) { return Value(cx.intern(text)); }

Value index_value(std::uint64_t n) {
  // The bound is the largest int32: 2147483647 stays an int, while 2147483648 becomes a Number,
  // exact up to 2^53.
  if (n <= 0x7FFFFFFF) return Value(static_cast<std::int32_t>(n));
  return Value(static_cast<double>(n));
}

}  // namespace kestrune::avm2::text_natives
