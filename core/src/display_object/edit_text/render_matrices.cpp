// The matrices of a text field's rectangles and lines, their pixel
// snapping, the glyph tint and the caret blink. Hostile matrices (NaN, zero
// or huge terms) saturate here rather than reach the renderer as garbage.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/display_object/edit_text_render.hpp"
#include "render/numeric.hpp"

namespace kestrune::edit_text_render {

namespace {

// NaN needs its own test because less-than and greater-than are both false for it, so the clamp
// would hand it back unchanged. Infinities come out as plus or minus FLT_MAX.
float finite(float value) {
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, -FLT_MAX, FLT_MAX);
}

std::int32_t saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool near_zero(float value) { return std::fabs(value) < 0.001f; }
// The bias means a length rounds up only past a fraction of about .85: 10.8 becomes 10.45 and then
// 10, while 10.9 becomes 10.55 and then 11.
float snap_length(float value) { return std::nearbyint(value - 0.35f); }

std::int32_t snap_translation(std::int32_t t, render::StageQuality quality) {
  // Low quality goes to the nearest whole pixel. Close to the 32-bit limits the rounded float
  // times 20 can leave the range, hence the saturation.
  if (quality == render::StageQuality::Low)
    return saturate(std::int64_t{render::round_to_i32(static_cast<float>(t) / 20.0f)} * 20);
  // Adds two twips, then the division drops the remainder toward zero: 17 gives 0, 18 gives 20 and
  // -21 gives 0. The sum is 64-bit because t + 2 can pass INT32_MAX.
  return saturate((std::int64_t{t} + 2) / 20 * 20);
}

}  // namespace

// The product top * local, so local acts first. Its offset goes through top's linear terms before
// top's own offset is added: with top.a 2, top.c 0 and top.tx 40, a local.tx of 100 ends at 240.
render::Matrix command_matrix(const render::Matrix& top, const render::Matrix& local) {
  render::Matrix out;
  out.a = finite(top.a * local.a + top.c * local.b);
  out.b = finite(top.b * local.a + top.d * local.b);
  out.c = finite(top.a * local.c + top.c * local.d);
  out.d = finite(top.b * local.c + top.d * local.d);
  const float x = static_cast<float>(local.tx.value);
  const float y = static_cast<float>(local.ty.value);
  out.tx = render::wrapping_add(top.tx, render::round_to_twips(top.a * x + top.c * y));
  out.ty = render::wrapping_add(top.ty, render::round_to_twips(top.b * x + top.d * y));
  return out;
}

// Stretches the unit square over the rectangle, with sides in pixels but the offset in twips: an x
// range of 40 to 240 gives a scale of 10 and an offset of 40.
render::Matrix rectangle_matrix(const render::Matrix& top, const swf::Rectangle& rectangle) {
  // Widths in 64 bits: a rectangle may span more than 2^31 twips.
  const float w = static_cast<float>(std::int64_t{rectangle.x_max.value} - rectangle.x_min.value) / 20.0f;
  const float h = static_cast<float>(std::int64_t{rectangle.y_max.value} - rectangle.y_min.value) / 20.0f;
  return command_matrix(top, render::Matrix{w, 0.0f, 0.0f, h, rectangle.x_min, rectangle.y_min});
}

render::Matrix horizontal_line(float pixels, swf::Point at) {
  return render::Matrix{pixels, 0.0f, 0.0f, 1.0f, at.x, at.y};
}

// A horizontal line turned a quarter: the unit x step now runs `pixels` along y, and the one-pixel
// thickness extends toward negative x.
render::Matrix vertical_line(float pixels, swf::Point at) {
  return render::Matrix{COS_90, pixels, -1.0f, pixels * COS_90, at.x, at.y};
}

render::Matrix snap_to_pixels(render::Matrix matrix, render::StageQuality quality) {
  matrix.tx = swf::Twips(snap_translation(matrix.tx.value, quality));
  matrix.ty = swf::Twips(snap_translation(matrix.ty.value, quality));
  if (quality == render::StageQuality::Low) return matrix;
  // Taken before a and b are snapped. A b of 0.5 would snap to 0 and then wrongly trigger the
  // snapping of c and d as well.
  const bool first_column_zero = near_zero(matrix.a) || near_zero(matrix.b);
  if (near_zero(matrix.c) || near_zero(matrix.d)) {
    matrix.a = snap_length(matrix.a);
    matrix.b = snap_length(matrix.b);
  }
  if (first_column_zero) {
    matrix.c = snap_length(matrix.c);
    matrix.d = snap_length(matrix.d);
  }
  return matrix;
}

std::int16_t tint_multiplier(std::uint8_t channel) {
  // Full intensity must map to 256, not 255: 255 gives 256, and 128 gives 128.5, which the cast
  // cuts to 128.
  const float value = static_cast<float>(channel) / 255.0f * 256.0f;
  return static_cast<std::int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

// Only the three colour multipliers are set; the colour's alpha is not carried into the tint.
swf::ColorTransform glyph_tint(swf::Color color) {
  swf::ColorTransform tint;
  tint.r_multiply = swf::Fixed8::from_raw(tint_multiplier(color.r));
  tint.g_multiply = swf::Fixed8::from_raw(tint_multiplier(color.g));
  tint.b_multiply = swf::Fixed8::from_raw(tint_multiplier(color.b));
  return tint;
}

bool caret_visible(std::chrono::system_clock::time_point epoch, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // An epoch ahead of the clock counts as just restarted.
  const nanoseconds elapsed = now > epoch ? duration_cast<nanoseconds>(now - epoch) : nanoseconds(0);
  const auto whole = duration_cast<seconds>(elapsed);
  const auto nanos = (elapsed - whole).count();
  const std::uint32_t ms = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole.count()) * 1000u +
                                                      static_cast<std::uint64_t>(nanos / 1'000'000));
  // One blink lasts a second, shown for its first half: 1499 ms leaves 499 and shows the caret,
  // 1500 ms leaves 500 and hides it.
  return ms % 1000 <= 499;
}

}  // namespace kestrune::edit_text_render
