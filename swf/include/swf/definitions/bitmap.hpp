#pragma once
// Bitmap characters, split into header fields and borrowed image bytes; nothing
// is decompressed or decoded until a bitmap is first shown.
#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

// DefineBits (a JPEG stream whose tables come from JpegTables) and DefineBitsJpeg2
// (a complete image).
struct DefineBits {
  std::uint16_t id = 0;
  Bytes data;
};

// JpegTables: the whole body, the encoding tables shared by DefineBits images.
struct JpegTables {
  Bytes data;
};

struct DefineBitsJpeg3 {
  std::uint16_t id = 0;
  std::uint8_t version = 3;  // 3 or 4
  Fixed8 deblocking;         // 0 in version 3
  Bytes data;
  Bytes alpha_data;  // zlib-compressed alpha plane; may be empty
};

enum class BitmapFormatKind : std::uint8_t { ColorMap8, Rgb15, Rgb32 };

struct BitmapFormat {
  BitmapFormatKind kind = BitmapFormatKind::Rgb32;
  std::uint8_t num_colors = 0;  // ColorMap8 only: the palette holds num_colors + 1 entries
  friend bool operator==(const BitmapFormat&, const BitmapFormat&) = default;
};

struct DefineBitsLossless {
  std::uint8_t version = 1;  // 2: pixels carry alpha
  std::uint16_t id = 0;
  BitmapFormat format;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  Bytes data;  // zlib-compressed palette and pixels
};

namespace read {

[[nodiscard]] base::Result<DefineBits, Error> read_define_bits(Reader& reader);
[[nodiscard]] base::Result<DefineBitsJpeg3, Error> read_define_bits_jpeg_3_or_4(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<DefineBitsLossless, Error> read_define_bits_lossless(Reader& reader, std::uint8_t version);

}  // namespace read

// Tag bodies of DefineBits and DefineBitsJpeg2.
[[nodiscard]] base::Result<DefineBits, Error> read_define_bits(std::span<const std::uint8_t> body);
[[nodiscard]] JpegTables read_jpeg_tables(std::span<const std::uint8_t> body);
// DefineBitsJpeg3 (version 3) and DefineBitsJpeg4 (version 4).
[[nodiscard]] base::Result<DefineBitsJpeg3, Error> read_define_bits_jpeg_3_or_4(std::span<const std::uint8_t> body,
                                                                                std::uint8_t version);
// DefineBitsLossless (version 1) and DefineBitsLossless2 (version 2).
[[nodiscard]] base::Result<DefineBitsLossless, Error> read_define_bits_lossless(std::span<const std::uint8_t> body,
                                                                                std::uint8_t version);

}  // namespace swf
