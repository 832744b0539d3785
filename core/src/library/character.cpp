/*
 * Holds a bitmap in compressed form, as JPEG or lossless data, and decodes it on demand. decode
 * gives fresh pixels on each call, while bitmap_handle registers the image with the renderer and
 * remembers the outcome in handle_ or failed_, so that neither the work nor its error message is
 * repeated.
 */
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

std::uint64_t BitmapCharacter::pixel_bytes() const {
  const render::BitmapSize s = size();
  // Widened before the multiplication, so the product is not computed in the narrower type of the
  // dimensions.
  return std::uint64_t{s.width} * s.height * sizeof(swf::Color);
}

bool BitmapCharacter::fits_budget(std::uint16_t id, gc::Mutation& mc) const {
  // Counts the pixels twice, for the decoded image and for the copy made from it.
  if (2 * pixel_bytes() <= mc.budget_room()) return true;
  const render::BitmapSize s = size();
  base::log::error("kestrune_core::library",
                   "Bitmap character {} of {}x{} would pass the memory budget of {} MiB; it is not shown", id, s.width,
                   s.height, mc.budget() >> 20);
  return false;
}

// A failure is final for this character, including one for lack of budget. Without `mc` the budget
// is neither asked nor charged.
std::optional<render::BitmapHandle> BitmapCharacter::bitmap_handle(std::uint16_t id, render::RenderBackend& backend,
                                                                   gc::Mutation* mc) {
  if (handle_) return handle_;
  if (failed_) return std::nullopt;
  if (mc && !fits_budget(id, *mc)) {
    failed_ = true;
    return std::nullopt;
  }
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
  // Charged once, since later calls return the stored handle above.
  if (mc) mc->add_external_debt(static_cast<std::size_t>(pixel_bytes()));
  return handle_;
}

}  // namespace kestrune
