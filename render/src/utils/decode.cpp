// decode_define_bits_jpeg: whatever image data a JPEG bitmap tag or an image
// file holds, sniffed and handed to its codec.
#include <algorithm>

#include "base/log.hpp"
#include "codecs.hpp"
#include "render/log_targets.hpp"

namespace render::utils {
namespace {

constexpr const char* JPEG_XR_UNSUPPORTED = "JPEG-XR decoding not compiled";

// The SWF colour data is already premultiplied; the minimum keeps it valid.
Bitmap apply_alpha(Bitmap rgb, std::span<const std::uint8_t> alpha) {
  // A view into rgb, which must stay alive and unmoved until the loop is done.
  const std::span<const std::uint8_t> in = rgb.data();
  std::vector<std::uint8_t> out(alpha.size() * 4);
  // The caller has checked that there is one alpha byte for each three-byte pixel; the loop relies
  // on it for its bounds.
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    const std::uint8_t a = alpha[i];
    // Red 200 under alpha 128 is cut to 128, since a premultiplied channel cannot exceed its
    // alpha.
    out[i * 4] = std::min(in[i * 3], a);
    out[i * 4 + 1] = std::min(in[i * 3 + 1], a);
    out[i * 4 + 2] = std::min(in[i * 3 + 2], a);
    out[i * 4 + 3] = a;
  }
  return Bitmap::make(rgb.width(), rgb.height(), BitmapFormat::Rgba, std::move(out));
}

}  // namespace

// A JPEG gives an Rgba bitmap when its alpha plane fits and an Rgb one otherwise. For other
// formats the alpha data is only warned about and then ignored.
base::Result<Bitmap, Error> decode_define_bits_jpeg(std::span<const std::uint8_t> data,
                                                    std::optional<std::span<const std::uint8_t>> alpha_data) {
  const ImageFormat format = determine_image_format(data);
  if (format != ImageFormat::Jpeg) {
    if (alpha_data) {
      base::log::warn(LOG_TARGET_BITMAP, "DefineBitsJPEG contains non-JPEG data with alpha; probably incorrect");
    }
    switch (format) {
      case ImageFormat::JpegXr: return std::unexpected(Error::unimplemented(JPEG_XR_UNSUPPORTED));
      case ImageFormat::Png: return codecs::decode_png(data);
      case ImageFormat::Gif: return codecs::decode_gif(data);
      default: return std::unexpected(Error::unknown_type());
    }
  }
  // Held in a local because the decoder reads through the view that bytes() returns.
  const MaybeOwnedBytes prepared = prepare_jpeg_data(data);
  Bitmap rgb = OSTREL_TRY(codecs::decode_jpeg(prepared.bytes()));
  if (!alpha_data) return rgb;

  // Three bytes to a pixel: 300 bytes are 100 pixels, and at most 101 alpha bytes are then asked
  // for.
  const std::size_t pixels = rgb.data().size() / 3;
  // One byte past the plane is enough to tell a longer plane from a fitting one.
  std::vector<std::uint8_t> alpha = OSTREL_TRY(decompress_zlib(*alpha_data, pixels + 1));
  // A plane of the wrong length costs only the transparency; the picture is still returned.
  if (alpha.size() != pixels) {
    base::log::error(LOG_TARGET_BITMAP, "Size mismatch in DefineBitsJPEG3 alpha data");
    return rgb;
  }
  return apply_alpha(std::move(rgb), alpha);
}

// Sniffs the format the same way as the full decode, but asks the codec only for the size.
base::Result<ImageDimensions, Error> decode_define_bits_jpeg_dimensions(std::span<const std::uint8_t> data) {
  switch (determine_image_format(data)) {
    case ImageFormat::JpegXr: return std::unexpected(Error::unimplemented(JPEG_XR_UNSUPPORTED));
    case ImageFormat::Unknown: return std::unexpected(Error::unknown_type());
    case ImageFormat::Png: return codecs::png_dimensions(data);
    case ImageFormat::Gif: return codecs::gif_dimensions(data);
    case ImageFormat::Jpeg: break;
  }
  const MaybeOwnedBytes prepared = prepare_jpeg_data(data);
  const ImageDimensions size = OSTREL_TRY(codecs::jpeg_dimensions(prepared.bytes()));
  // Widened to 64 bits so the product cannot wrap. A JPEG exactly at the limit is refused, as in
  // decode_jpeg.
  if (std::uint64_t{size.width} * size.height >= MAX_BITMAP_PIXELS) return std::unexpected(Error::too_large());
  return size;
}

}  // namespace render::utils
