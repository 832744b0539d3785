/*
 * Guesses a file's type from its first bytes alone and turns the resulting value into display or
 * debug text. The sniffer tries signatures in a fixed order and answers Unknown when none fits, so
 * it needs no error path.
 */
#include "common/content_type.hpp"

#include <algorithm>
#include <array>

namespace kestrune {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  // The size test must come first: std::equal reads as many input bytes as the prefix holds.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

std::string_view content_type_text(ContentType type) {
  static constexpr std::array<std::string_view, 6> kText = {"SWF", "JPEG", "JPEG-XR", "PNG", "GIF", "Unknown"};
  // The enumerator's value is the index, so the table must keep the enumeration's order.
  return kText[static_cast<std::size_t>(type)];
}

std::string_view content_type_debug(ContentType type) {
  static constexpr std::array<std::string_view, 6> kNames = {"Swf", "Jpeg", "JpegXr", "Png", "Gif", "Unknown"};
  return kNames[static_cast<std::size_t>(type)];
}

ContentType sniff_content_type(std::span<const std::uint8_t> b) {
  if (b.size() >= 3) {
    for (const char* magic : {"FWS", "CWS", "ZWS", "GFX", "CFX"}) {
      if (b[0] == static_cast<std::uint8_t>(magic[0]) && b[1] == static_cast<std::uint8_t>(magic[1]) &&
          b[2] == static_cast<std::uint8_t>(magic[2]))
        return ContentType::Swf;
    }
  }
  if (starts_with(b, {0xFF, 0xD8})) return ContentType::Jpeg;
  if (b.size() <= 3) return ContentType::Unknown;
  if (starts_with(b, {0x49, 0x49, 0xBC, 0x01})) return ContentType::JpegXr;
  // Some encoders put an empty image (end marker) before the real one.
  if (starts_with(b, {0xFF, 0xD9, 0xFF, 0xD8})) return ContentType::Jpeg;
  // Eight or more bytes not starting with G are settled here; shorter input falls through, as a
  // GIF needs only six.
  if (b.size() >= 8 && b[0] != 'G') {
    return starts_with(b, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) ? ContentType::Png : ContentType::Unknown;
  }
  if (b.size() >= 6 && starts_with(b, {'G', 'I', 'F', '8'}) && (b[4] == '9' || b[4] == '7') && b[5] == 'a') {
    return ContentType::Gif;
  }
  return ContentType::Unknown;
}

}  // namespace kestrune
