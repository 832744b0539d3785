#pragma once
// The message card shown in place of the clock when no GPU can draw it: the
// product logo on black with a title and explanatory lines under it, all drawn
// on the CPU at layout time.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "morvath/renderer_error.hpp"

namespace morvath::renderer::message {

// The finished card as 0x00RRGGBB pixels, rows from the top. A logo or text that
// cannot be drawn is logged and left out; an error only when the card's image
// itself cannot be made.
[[nodiscard]] RendererResult<std::vector<std::uint32_t>> paint_card(std::uint32_t width, std::uint32_t height,
                                                                    std::string_view title,
                                                                    std::span<const std::string> details);

}  // namespace morvath::renderer::message
