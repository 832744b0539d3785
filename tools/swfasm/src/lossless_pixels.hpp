#pragma once
// The pixel block of a DefineBitsLossless record in its 32-bit format: rows
// of colours packed as the record stores them and compressed with zlib.
#include <cstdint>
#include <span>
#include <vector>

#include "swf/types.hpp"
#include "swfasm/source.hpp"

namespace swfasm {

// Version 1 stores a padding byte and the colour (alpha must be 255); version
// 2 stores alpha first and the colour premultiplied by it.
Result<std::vector<std::uint8_t>> lossless_pixels(std::span<const swf::Color> pixels, std::uint8_t version);

}  // namespace swfasm
