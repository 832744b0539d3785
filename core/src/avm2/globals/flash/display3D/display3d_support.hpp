#pragma once
// What the flash.display3D natives share: their receivers, the conversion
// of enumeration texts with their two errors, byte-array reads and the
// stubs of the package.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/stage3d_objects.hpp"
#include "core/runtime/enum_names.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::display3d {

// An enumeration argument: null is TypeError #2007, a text the table does
// not know ArgumentError #2008, both naming the parameter.
template <class Names>
Result<typename Names::Value> enum_arg(Context& cx, const Value& value, std::string_view parameter) {
  if (value.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, parameter));
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  const auto found = Names::from_name(text.as_wstr());
  if (!found) return std::unexpected(error_messages::make_error_2008(cx, parameter));
  return *found;
}

// A ByteArray argument; none for null (the caller names the parameter).
inline std::optional<ByteArrayObject> byte_array_arg(const Value& value) { return ByteArrayObject::from(value); }

inline void stub(Context& cx, std::string_view cls, std::string_view member,
                 std::optional<std::string_view> detail = std::nullopt) {
  if (!cx.player) return;
  cx.player->stub_tracker().encounter(detail ? Stub::avm2_method(cls, member, *detail)
                                             : Stub::avm2_method(cls, member));
}

// `count` bytes of the array from `offset`, its endian setting and position
// aside; none when fewer are there (EOFError #2030 for the caller).
inline std::optional<std::vector<std::uint8_t>> bytes_from(ByteArrayObject array, std::uint64_t offset,
                                                           std::uint64_t count) {
  const auto storage = array->storage().borrow();
  const std::vector<std::uint8_t>& bytes = storage->bytes;
  if (offset > bytes.size() || count > bytes.size() - offset) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

inline Error end_of_file(Context& cx) { return error::make_error(cx, ErrorId::EndOfFileEncountered); }

}  // namespace kestrune::avm2::globals::flash::display3d
