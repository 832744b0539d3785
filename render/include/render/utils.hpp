#pragma once
// Turning the image data of SWF bitmap tags and loaded image files into
// render::Bitmap: JPEG with its SWF peculiarities (separate tables, a spurious
// marker pair, a missing end marker, a zlib alpha plane), PNG and GIF found
// where a JPEG was expected, and the zlib-compressed lossless formats.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "render/bitmap.hpp"
#include "render/error.hpp"
#include "swf/definitions/bitmap.hpp"

namespace render::utils {

// Images of this many pixels or more are refused before anything is allocated.
inline constexpr std::uint64_t MAX_BITMAP_PIXELS = std::uint64_t{1} << 27;

enum class ImageFormat : std::uint8_t { Jpeg, JpegXr, Png, Gif, Unknown };

// Bytes either borrowed from the input or owned after a change.
class MaybeOwnedBytes {
public:
  explicit MaybeOwnedBytes(std::span<const std::uint8_t> borrowed) : view_(borrowed) {}
  explicit MaybeOwnedBytes(std::vector<std::uint8_t> owned)
      : owned_(std::move(owned)), view_(owned_), is_owned_(true) {}
  MaybeOwnedBytes(MaybeOwnedBytes&& other) noexcept { *this = std::move(other); }
  MaybeOwnedBytes& operator=(MaybeOwnedBytes&& other) noexcept {
    is_owned_ = other.is_owned_;
    owned_ = std::move(other.owned_);
    view_ = is_owned_ ? std::span<const std::uint8_t>(owned_) : other.view_;
    return *this;
  }
  std::span<const std::uint8_t> bytes() const { return view_; }
  bool is_owned() const { return is_owned_; }

private:
  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> view_;
  bool is_owned_ = false;
};

ImageFormat determine_image_format(std::span<const std::uint8_t> data);

// Inflates a zlib stream (header required), stopping once `max_len` bytes are out:
// callers know how much they can use, and a small stream must not expand without end.
base::Result<std::vector<std::uint8_t>, Error> decompress_zlib(std::span<const std::uint8_t> data, std::size_t max_len);

// The JPEGTables of a movie glued before a DefineBits image.
MaybeOwnedBytes glue_tables_to_jpeg(std::span<const std::uint8_t> data,
                                    std::optional<std::span<const std::uint8_t>> tables);

// Drops the FF D9 FF D8 pair SWF encoders leave in JPEG data and appends a
// missing end marker.
MaybeOwnedBytes prepare_jpeg_data(std::span<const std::uint8_t> data);

// DefineBitsJPEG2/3/4 bodies, DefineBits after gluing, and loaded image files.
base::Result<Bitmap, Error> decode_define_bits_jpeg(std::span<const std::uint8_t> data,
                                                    std::optional<std::span<const std::uint8_t>> alpha_data);

struct ImageDimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageDimensions&) const = default;
};
// The size of an image without decoding its pixels (a GIF's logical screen).
base::Result<ImageDimensions, Error> decode_define_bits_jpeg_dimensions(std::span<const std::uint8_t> data);

base::Result<Bitmap, Error> decode_define_bits_lossless(const swf::DefineBitsLossless& lossless);

}  // namespace render::utils
