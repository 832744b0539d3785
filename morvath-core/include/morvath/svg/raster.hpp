#pragma once
// Turns SVG text into drawing trees and images: the whole drawing fitted into a
// size, one group alone in its place, or one group cropped to its own box.
#include <cstdint>
#include <string>
#include <string_view>

#include "morvath/error.hpp"
#include "morvath/metadata/clock_element.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/image.hpp"
#include "morvath/svg/system_fonts.hpp"

namespace morvath::svg {

struct ElementRaster {
  Image image;                  // the group alone, cropped to its layer box
  metadata::Point origin;       // top-left corner of the layer box, canvas units
  metadata::Point content_min;  // top-left corner of the visible pixels
  metadata::Point content_max;  // bottom-right corner (exclusive) of the visible pixels
};

namespace raster {

// Loads the system fonts when the text holds "<text" or "<tspan", so that a
// drawing made from it can shape its text.
void load_fonts_for(std::string_view text);

// Parses SVG text; loads the system fonts first when the text needs them.
[[nodiscard]] Result<Drawing> parse_svg(std::string_view text);

// The whole drawing fitted into width by height: the image keeps the drawing's
// proportions. A fitted side of 0 pixels, or beyond the image limits, is an error.
[[nodiscard]] Result<Image> rasterize(std::string_view text, std::uint32_t width, std::uint32_t height);
// The same for a drawing already parsed.
[[nodiscard]] Result<Image> rasterize(const Drawing& drawing, std::uint32_t width, std::uint32_t height);

// The drawing's size scaled to fit width by height, in whole pixels (saturated).
std::pair<std::uint32_t, std::uint32_t> fitted_size(const Drawing& drawing, std::uint32_t width, std::uint32_t height);

// The group `id` alone, in its place, in an image of the fitted size.
[[nodiscard]] Result<Image> rasterize_element(const Drawing& drawing, std::string_view id, std::uint32_t width,
                                              std::uint32_t height);

// The box of everything the group `id` draws alone (strokes and filters included), canvas units.
[[nodiscard]] Result<Box> element_box(const Drawing& drawing, std::string_view id);

// The group `id` alone, in its place, in a width by height image whose top-left
// corner is the canvas point `origin`, at `scale` pixels per canvas unit.
[[nodiscard]] Result<Image> rasterize_element_region(const Drawing& drawing, std::string_view id,
                                                     metadata::Point origin, float scale, std::uint32_t width,
                                                     std::uint32_t height);

// The group `id` alone, cropped to its layer box at `scale` pixels per canvas unit,
// with the bounds of its visible pixels (alpha 16 and above).
[[nodiscard]] Result<ElementRaster> rasterize_element_cropped(const Drawing& drawing, std::string_view id, float scale);

}  // namespace raster
}  // namespace morvath::svg
