#pragma once
// What the ByteArray natives share: the receiver's storage, uint results
// and the argument errors.
#include <string_view>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::globals::flash::utils::byte_array {

inline constexpr std::string_view kLogTarget = "kestrune_core::avm2::bytearray";

// The receiver of a native of the class: always a ByteArray object, since
// the class's allocator made it.
inline ByteArrayObject self(Value receiver) {
  auto array = receiver.object() ? ByteArrayObject::from(*receiver.object()) : std::nullopt;
  if (!array) base::fatal("A ByteArray native ran on an object that is no ByteArray");
  return *array;
}

inline BorrowCell<ByteArrayStorage>::RefMut storage_mut(Context& cx, ByteArrayObject array) {
  return array->storage().borrow_mut(cx.mc, array.ptr);
}

// uint results: an int below 2^31, else a Number.
inline Value uint_value(std::uint32_t n) {
  if (n < 0x8000'0000u) return Value(static_cast<std::int32_t>(n));
  return Value(static_cast<double>(n));
}

// TypeError #2007 for a null argument of that name.
[[gnu::cold]] inline Error null_parameter(Context& cx, std::string_view name) {
  const error_messages::ErrorArg args[] = {name};
  return error::make_error_with(cx, ErrorId::NullParameter, args);
}

// A String argument: none for null (or undefined).
inline Result<std::optional<AvmString>> string_argument(Context& cx, const Value& value) {
  if (value.is_null_or_undefined()) return std::optional<AvmString>();
  return std::optional<AvmString>(OSTREL_TRY(value.coerce_to_string(cx)));
}

}  // namespace kestrune::avm2::globals::flash::utils::byte_array
