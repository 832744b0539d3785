#pragma once
// Where the message card's logo and lines go for a window size, and the card's
// lines as an SVG document.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvath::renderer::message {

inline constexpr std::string_view kTitleFill = "#e0e0e0";
inline constexpr std::string_view kDetailFill = "#a0a0a0";

// Where everything goes on a card of width by height pixels.
struct CardLayout {
  float width = 0;
  float height = 0;
  float logo_side = 0;       // 0.2 x the smaller side
  float logo_left = 0;       // centred
  float logo_top = 0;        // the logo's bottom sits on the middle of the card
  float title_size = 0;      // 0.032 x height, at least 12
  float title_baseline = 0;  // 2.2 title sizes under the logo
  float detail_size = 0;     // 0.7 x the title size
  float first_detail_baseline = 0;
  float detail_spacing = 0;  // 1.5 x the detail size between detail baselines
  float centre_x = 0;        // every line is centred on it

  float detail_baseline(std::size_t index) const {
    return first_detail_baseline + static_cast<float>(index) * detail_spacing;
  }
};

CardLayout card_layout(std::uint32_t width, std::uint32_t height);

// "&", "<" and ">" as character references, so that any text shows literally.
std::string escape_text(std::string_view text);

// The card's lines as an SVG document of the card's size: one text element per
// line, the title first, centred on the card.
std::string card_document(const CardLayout& layout, std::string_view title, std::span<const std::string> details);

}  // namespace morvath::renderer::message
