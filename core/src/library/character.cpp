#include "core/library/character.hpp"

#include "base/log.hpp"
#include "render/backend.hpp"
#include "render/utils.hpp"

namespace kestrune {

render::BitmapSize BitmapCharacter::size() const {
  if (const auto* jpeg = std::get_if<JpegBitmap>(&compressed_)) return {jpeg->width, jpeg->height};
  const auto& lossless = std::get<swf::DefineBitsLossless>(compressed_);
  return {lossless.width, lossless.height};
}

base::Result<render::Bitmap, render::Error> BitmapCharacter::decode() const {
  if (const auto* jpeg = std::get_if<JpegBitmap>(&compressed_)) {
    std::optional<std::span<const std::uint8_t>> alpha;
    if (jpeg->alpha) alpha = std::span<const std::uint8_t>(*jpeg->alpha);
    return render::utils::decode_define_bits_jpeg(jpeg->data, alpha);
  }
  return render::utils::decode_define_bits_lossless(std::get<swf::DefineBitsLossless>(compressed_));
}

std::optional<render::BitmapHandle> BitmapCharacter::bitmap_handle(std::uint16_t id, render::RenderBackend& backend) {
  if (handle_) return handle_;
  if (failed_) return std::nullopt;
  auto decoded = decode();
  auto registered = decoded ? backend.register_bitmap(std::move(*decoded))
                            : base::Result<render::BitmapHandle, render::Error>(std::unexpected(decoded.error()));
  if (!registered) {
    base::log::error("kestrune_core::library", "Failed to register bitmap character {}: {}", id,
                     registered.error().message());
    failed_ = true;
    return std::nullopt;
  }
  handle_ = *registered;
  return handle_;
}

}  // namespace kestrune
