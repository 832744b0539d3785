#pragma once
// What the ByteArray natives share: the receiver's storage, uint results
// and the argument errors.
#include <bit>
#include <string_view>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/charset.hpp"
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

// The numbers the data readers and writers move (ByteArray and Socket
// alike): how many bytes each takes, and its script value.
enum class NumberForm : std::uint8_t {
  Boolean,
  Byte,
  UnsignedByte,
  Short,
  UnsignedShort,
  Int,
  UnsignedInt,
  Float,
  Double
};

constexpr std::uint32_t width_of(NumberForm form) {
  switch (form) {
    case NumberForm::Boolean:
    case NumberForm::Byte:
    case NumberForm::UnsignedByte: return 1;
    case NumberForm::Short:
    case NumberForm::UnsignedShort: return 2;
    case NumberForm::Int:
    case NumberForm::UnsignedInt:
    case NumberForm::Float: return 4;
    case NumberForm::Double: return 8;
  }
  return 8;
}

// The value of the bits a reader took.
inline Value number_value(NumberForm form, std::uint64_t bits) {
  switch (form) {
    case NumberForm::Boolean: return Value(bits != 0);
    case NumberForm::Byte: return Value(static_cast<std::int32_t>(static_cast<std::int8_t>(bits)));
    case NumberForm::UnsignedByte:
    case NumberForm::UnsignedShort: return Value(static_cast<std::int32_t>(bits));
    case NumberForm::Short: return Value(static_cast<std::int32_t>(static_cast<std::int16_t>(bits)));
    case NumberForm::Int: return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
    case NumberForm::UnsignedInt: return uint_value(static_cast<std::uint32_t>(bits));
    case NumberForm::Float: return Value(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits))));
    case NumberForm::Double: return Value(std::bit_cast<double>(bits));
  }
  return Value();
}

// The bits a writer stores for the value; the conversion's error returned.
inline Result<std::uint64_t> number_bits(Context& cx, NumberForm form, const Value& value) {
  switch (form) {
    case NumberForm::Boolean: return value.coerce_to_boolean() ? 1 : 0;
    case NumberForm::UnsignedInt: return OSTREL_TRY(value.coerce_to_u32(cx));
    // The conversion rounds to the nearest single.
    case NumberForm::Float: return std::bit_cast<std::uint32_t>(static_cast<float>(OSTREL_TRY(value.as_f64(cx))));
    case NumberForm::Double: return std::bit_cast<std::uint64_t>(OSTREL_TRY(value.as_f64(cx)));
    default: return static_cast<std::uint32_t>(OSTREL_TRY(value.coerce_to_i32(cx)));
  }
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

// The text's UTF-16 units, lone surrogates made U+FFFD (what a trip through
// UTF-8 would make of them).
std::u16string units_of(AvmString text);
// A byte-order mark at the front chooses the encoding, and is dropped.
const charset::Encoding& sniff(const charset::Encoding& named, std::span<const std::uint8_t>& bytes);

}  // namespace kestrune::avm2::globals::flash::utils::byte_array
