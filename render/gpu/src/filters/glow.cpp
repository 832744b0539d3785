/*
 * Draws a glow in two steps: a blur of the input, then one pass that reads both the input and the
 * blurred copy. A drop shadow fits the same path once it is turned into a glow, with its angle and
 * distance passed to apply as an offset. The vertices are made only after the blur has run,
 * because their coordinates depend on whether it gave a target of its own.
 */
#include "render/gpu/filters/glow.hpp"

#include <cmath>

#include "pass.hpp"
#include "swf/filter.hpp"

namespace render::gpu {

GlowUniform glow_uniform(const GlowFilter& filter) {
  namespace flags = swf::filter_flags;
  const swf::Color c = filter.color;
  return {{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f},
          filter.strength.to_f32(),
          (filter.flags & flags::INNER_GLOW) != 0,
          (filter.flags & flags::KNOCKOUT) != 0,
          (filter.flags & flags::COMPOSITE_SOURCE) != 0};
}

BlurFilter glow_blur(const GlowFilter& filter) {
  // The glow's pass count sits in its low five flag bits and the blur's in its upper five; the
  // cast drops the glow's own switches. Flags 0x23 become 0x118, cut to 0x18: three passes.
  return {filter.blur_x, filter.blur_y, static_cast<std::uint8_t>(filter.flags << 3)};
}

GlowFilter glow_of_drop_shadow(const DropShadowFilter& filter) {
  return {filter.color, filter.blur_x, filter.blur_y, filter.strength, filter.flags};
}

// Negative because it moves the coordinates that are read, not the shadow: at angle 0 and distance
// 4 a pixel reads the blur 4 pixels to its left, so the shadow lands to the right.
FilterPoint drop_shadow_offset(const DropShadowFilter& filter) {
  const float angle = filter.angle.to_f32();
  const float distance = filter.distance.to_f32();
  return {-distance * std::cos(angle), -distance * std::sin(angle)};
}

std::array<GlowVertex, 4> glow_vertices(const FilterInput& input, FilterPoint offset, bool blur_is_region) {
  const FilterCorners source = texture_corners(input);
  const FilterCorners blur = blurred_corners(input, offset, blur_is_region);
  std::array<GlowVertex, 4> out;
  // Corner i must mean the same corner in all three lists; only the blur's corners carry the
  // offset.
  for (std::size_t i = 0; i < 4; ++i) out[i] = {kFilterPositions[i], source[i], blur[i]};
  return out;
}

base::Result<GlowProgram, ::gpu::Error> GlowProgram::create(const ::gpu::Device& device, const Shaders& shaders) {
  return GlowProgram{
      OSTREL_TRY(FilterProgram::create(device, shaders,
                                       {"glow filter", ShaderId::glow_filter,
                                        filters::blurred_alpha_entries(sizeof(GlowUniform)), 3, sizeof(GlowUniform)}))};
}

base::Result<CommandTarget, ::gpu::Error> GlowProgram::apply(FilterContext& context, const FilterInput& input,
                                                             const GlowFilter& filter, const BlurProgram& blur,
                                                             FilterPoint offset) const {
  const auto uniform = glow_uniform(filter);
  return filters::blurred_alpha_pass(context, input, program, blur, glow_blur(filter), filter_bytes(uniform),
                                     [&](bool is_region) {
                                       const auto vertices = glow_vertices(input, offset, is_region);
                                       return program.write_vertices(context, filter_bytes(vertices));
                                     });
}

}  // namespace render::gpu
