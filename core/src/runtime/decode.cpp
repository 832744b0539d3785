// The two text encodings of action strings, with replacement of malformed
// input (the decoders of the Encoding Standard).
#include <array>
#include <cstdint>

#include "core/runtime/decode.hpp"

namespace kestrune {

namespace {

// windows-1252 bytes 0x80 to 0x9F; the others are their own code points.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool all_ascii(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes)
    if (b >= 0x80) return false;
  return true;
}

}  // namespace

wstr::MaybeOwned decode_windows_1252(std::span<const std::uint8_t> bytes) {
  if (all_ascii(bytes)) return wstr::WStr::from_bytes(bytes);
  bool wide = false;
  // Only the bytes 0x80 to 0x9F can map above 0xFF, so they alone decide the width: 0x80 becomes
  // 0x20AC and needs wide units, while 0xE9 fits in a narrow one.
  for (std::uint8_t b : bytes)
    if (b >= 0x80 && b < 0xA0 && kWindows1252High[b - 0x80] >= 0x100) wide = true;
  wstr::WString out = wstr::WString::with_capacity(static_cast<std::uint32_t>(bytes.size()), wide);
  for (std::uint8_t b : bytes) out.push_unit(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
  return out;
}

wstr::MaybeOwned decode_utf8_replacing(std::span<const std::uint8_t> bytes) {
  if (all_ascii(bytes)) return wstr::WStr::from_bytes(bytes);
  wstr::WString out;
  out.reserve(static_cast<std::uint32_t>(bytes.size()));
  std::uint32_t code_point = 0;
  std::uint32_t needed = 0;
  std::uint32_t seen = 0;
  // The range allowed for the next continuation byte. Some lead bytes narrow it for the byte right
  // after them, and it is then reset.
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    if (needed == 0) {
      ++i;
      if (b < 0x80) {
        out.push_unit(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        code_point = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // After 0xE0 a byte below 0xA0 would be an overlong form, and after 0xED one above 0x9F
        // would encode a surrogate.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code_point = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        // After 0xF0 a byte below 0x90 would be overlong, and after 0xF4 one above 0x8F would pass
        // 0x10FFFF.
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = b & 0x07;
      } else {
        out.push_char(0xFFFD);
      }
      continue;
    }
    // The index stays put, so the byte is read again as a possible start: E2 82 41 gives one
    // replacement and then "A".
    if (b < lower || b > upper) {
      // The byte starts over; the broken sequence becomes one replacement.
      code_point = needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_char(0xFFFD);
      continue;
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (b & 0x3F);
    if (++seen == needed) {
      out.push_char(static_cast<char32_t>(code_point));
      code_point = needed = seen = 0;
    }
  }
  // A sequence cut off by the end of the input gives one replacement, however many bytes are
  // absent.
  if (needed != 0) out.push_char(0xFFFD);
  return out;
}

// Versions up to 5 are read as windows-1252, version 6 and later as UTF-8.
wstr::MaybeOwned decode_swf_string(std::span<const std::uint8_t> bytes, std::uint8_t swf_version) {
  return swf_version < 6 ? decode_windows_1252(bytes) : decode_utf8_replacing(bytes);
}

}  // namespace kestrune
