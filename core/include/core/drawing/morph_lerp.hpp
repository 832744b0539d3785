#pragma once
// Interpolation between the start and end states of a morph shape at a ratio:
// twips, colours, gradients, fill and line styles, and the walk over the two
// record lists that pairs straight and curved edges.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/definitions/shape.hpp"
#include "swf/types.hpp"

namespace kestrune {

// b = ratio / 65535 and a = 1 - b, in f32: ratio 0 is the start, 65535 the end.
struct MorphWeights {
  float a = 1.0f;
  float b = 0.0f;
  static MorphWeights at_ratio(std::uint16_t ratio);
};

// s * a + e * b in f32, rounded to the nearest twips, halves away from zero.
std::int32_t lerp_twips(std::int32_t s, std::int32_t e, MorphWeights w);
// s * a + e * b in f32, clamped to 0..255 and truncated.
std::uint8_t lerp_channel(std::uint8_t s, std::uint8_t e, MorphWeights w);
swf::Color lerp_color(swf::Color s, swf::Color e, MorphWeights w);
// 16.16 entries weighted in 64 bits (the low 32 bits kept), translation by lerp_twips.
swf::Matrix lerp_matrix(const swf::Matrix& s, const swf::Matrix& e, MorphWeights w);
// The start's spread and interpolation; records paired up to the shorter list.
swf::Gradient lerp_gradient(const swf::Gradient& s, const swf::Gradient& e, MorphWeights w);
// Fills of different kinds keep the start fill, with a warning.
swf::FillStyle lerp_fill(const swf::FillStyle& s, const swf::FillStyle& e, MorphWeights w);
// Paired by index up to the shorter list.
std::vector<swf::FillStyle> lerp_fills(std::span<const swf::FillStyle> s, std::span<const swf::FillStyle> e,
                                       MorphWeights w);
std::vector<swf::LineStyle> lerp_line_styles(std::span<const swf::LineStyle> s, std::span<const swf::LineStyle> e,
                                             MorphWeights w);
// The two record lists walked together, up to the end of the shorter one.
std::vector<swf::ShapeRecord> lerp_records(std::span<const swf::ShapeRecord> s, std::span<const swf::ShapeRecord> e,
                                           MorphWeights w);

// A fill style in one line, for log records.
std::string describe_fill_style(const swf::FillStyle& fill);

}  // namespace kestrune
