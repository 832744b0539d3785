/*
 * Works out where the logo and the lines of a message card go, and writes the lines as an SVG
 * document. Positions and sizes all come from one layout, so the text stays in step with a logo
 * drawn separately.
 */
#include <fmt/format.h>

#include <algorithm>

#include "morvath/renderer/message/card_layout.hpp"

namespace morvath::renderer::message {

CardLayout card_layout(std::uint32_t width, std::uint32_t height) {
  CardLayout layout;
  layout.width = static_cast<float>(width);
  layout.height = static_cast<float>(height);
  // The logo's bottom edge lies on the card's middle: 800x600 gives a side of 120, a top of 180
  // and a left of 340.
  layout.logo_side = 0.2f * std::min(layout.width, layout.height);
  layout.logo_top = 0.5f * layout.height - layout.logo_side;
  layout.logo_left = (layout.width - layout.logo_side) / 2.0f;
  // At a height of 600 the title is 19.2 high, its baseline at 342.24 and the first detail's at
  // 377.76. The floor of 12 takes over below a height of 375.
  layout.title_size = std::max(0.032f * layout.height, 12.0f);
  layout.title_baseline = layout.logo_top + layout.logo_side + 2.2f * layout.title_size;
  layout.detail_size = 0.7f * layout.title_size;
  layout.detail_spacing = 1.5f * layout.detail_size;
  layout.first_detail_baseline = layout.title_baseline + 0.8f * layout.title_size + layout.detail_spacing;
  layout.centre_x = layout.width / 2.0f;
  return layout;
}

// Meant for text between tags: quotes pass unchanged, so the result does not fit an attribute
// value.
std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

void append_line(std::string& out, float x, float y, float size, std::string_view fill, std::string_view text) {
  fmt::format_to(std::back_inserter(out), R"(<text x="{}" y="{}" font-size="{}" fill="{}">{}</text>)", x, y, size, fill,
                 escape_text(text));
  out += '\n';
}

}  // namespace

std::string card_document(const CardLayout& layout, std::string_view title, std::span<const std::string> details) {
  std::string out = fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" font-family="sans-serif" text-anchor="middle">)",
      static_cast<std::uint64_t>(layout.width), static_cast<std::uint64_t>(layout.height));
  out += '\n';
  append_line(out, layout.centre_x, layout.title_baseline, layout.title_size, kTitleFill, title);
  for (std::size_t i = 0; i < details.size(); ++i) {
    append_line(out, layout.centre_x, layout.detail_baseline(i), layout.detail_size, kDetailFill, details[i]);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace morvath::renderer::message
