/*
 * Rasterises the embedded logo and returns it only if both sides come out at exactly kLogoSide,
 * since the card painter derives a single scale from the height.
 */
#include "morvath/renderer/message/logo.hpp"
#include "morvath/renderer/message/logo_svg.hpp"

#include <fmt/format.h>

#include "morvath/svg/raster.hpp"

namespace morvath::renderer::message {

RendererResult<morvath::svg::Image> decode_logo() {
  morvath::svg::Image image = OSTREL_TRY(morvath::svg::raster::rasterize(logo_svg(), kLogoSide, kLogoSide));
  if (image.width != kLogoSide || image.height != kLogoSide) {
    return std::unexpected(RendererError::other(
        fmt::format("the logo is {}x{} pixels, not {}x{}", image.width, image.height, kLogoSide, kLogoSide)));
  }
  return image;
}

}  // namespace morvath::renderer::message
