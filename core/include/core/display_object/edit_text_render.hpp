#pragma once
// The arithmetic of drawing a text field: the matrices its rectangles and
// lines are drawn through, their snapping to whole pixels, the glyph tint and
// the caret's blink. EditText::render_self puts them together.
#include <chrono>
#include <cstdint>

#include "render/backend.hpp"
#include "render/matrix.hpp"
#include "swf/types.hpp"

namespace kestrune::edit_text_render {

// The 32-bit float cosine of 90 degrees, as the vertical line matrix holds it.
inline constexpr float COS_90 = -4.371139e-8f;

// The top matrix times a local one whose translation is the local point:
// the scale terms multiplied in 32-bit floats (NaN giving 0, infinities the
// largest float), the point mapped by the top matrix, rounded to twips
// (ties to even) and saturated, plus the top translation.
render::Matrix command_matrix(const render::Matrix& top, const render::Matrix& local);
// The unit square stretched over a rectangle in twips, under the top matrix.
render::Matrix rectangle_matrix(const render::Matrix& top, const swf::Rectangle& rectangle);
// A line `pixels` long from the local point, to the right or downwards.
render::Matrix horizontal_line(float pixels, swf::Point at);
render::Matrix vertical_line(float pixels, swf::Point at);
// Whole-pixel translation (and, above quality Low, lengths less 0.35 rounded
// along axes whose other column is zero).
render::Matrix snap_to_pixels(render::Matrix matrix, render::StageQuality quality);

// A glyph-tint multiplier (8.8) for one colour channel: channel / 255 * 256.
std::int16_t tint_multiplier(std::uint8_t channel);
swf::ColorTransform glyph_tint(swf::Color color);

// Whether a caret whose blink restarted at `epoch` shows at `now`: the
// first 500 ms of every second.
bool caret_visible(std::chrono::system_clock::time_point epoch, std::chrono::system_clock::time_point now);

}  // namespace kestrune::edit_text_render
