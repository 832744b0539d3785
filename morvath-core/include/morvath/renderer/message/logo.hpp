#pragma once
// The product logo shown on the message card, kept in the program as SVG and
// rasterised when the card needs it.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "morvath/renderer_error.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::renderer::message {

// The logo is a square image of this many pixels a side.
inline constexpr std::uint32_t kLogoSide = 512;

// The logo as a premultiplied RGBA image of kLogoSide pixels a side.
[[nodiscard]] RendererResult<morvath::svg::Image> decode_logo();

}  // namespace morvath::renderer::message
