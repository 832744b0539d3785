// Text made of a ByteArray's bytes.
#include <algorithm>
#include <vector>

#include "core/avm2/byte_array.hpp"

namespace kestrune::avm2::byte_array {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

// A leading byte order mark picks the encoding and is left out of the text; without one the bytes
// are read as UTF-8.
AvmString text_from_bytes(gc::Mutation& mc, std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {0xEF, 0xBB, 0xBF})) return AvmString::new_utf8_bytes(mc, bytes.subspan(3));
  const bool little = starts_with(bytes, {0xFF, 0xFE});
  if (!little && !starts_with(bytes, {0xFE, 0xFF})) return AvmString::new_utf8_bytes(mc, bytes);
  const std::span<const std::uint8_t> body = bytes.subspan(2);
  // An odd last byte has no partner and is dropped. The bytes FF FE 41 00 leave one pair, 41 00,
  // which gives the unit 0x0041.
  std::vector<std::uint16_t> units(body.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint16_t a = body[2 * i], b = body[2 * i + 1];
    units[i] = little ? static_cast<std::uint16_t>(b << 8 | a) : static_cast<std::uint16_t>(a << 8 | b);
  }
  return AvmString::new_wstr(mc, wstr::WStr::from_wide(units));
}

// Knows only the UTF-8 mark and stops at the first zero byte. Without a zero, find returns the end
// and the whole text is kept.
AvmString utf_text(gc::Mutation& mc, std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {0xEF, 0xBB, 0xBF})) bytes = bytes.subspan(3);
  const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return AvmString::new_utf8_bytes(mc, bytes.first(static_cast<std::size_t>(zero - bytes.begin())));
}

}  // namespace kestrune::avm2::byte_array
