#pragma once
// What a load received, told from the first bytes of its data rather than
// from its URL: a movie, one of the image formats, or something unknown.
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrune {

// In this order.
enum class ContentType : std::uint8_t { Swf, Jpeg, JpegXr, Png, Gif, Unknown };

// "SWF", "JPEG", "JPEG-XR", "PNG", "GIF", "Unknown".
std::string_view content_type_text(ContentType type);
// The variant name.
std::string_view content_type_debug(ContentType type);
// Never reads past the bytes given.
ContentType sniff_content_type(std::span<const std::uint8_t> bytes);

}  // namespace kestrune
