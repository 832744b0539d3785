/*
 * Draws the bevel filter from a blurred copy of the input, looked up at two opposite offsets. The
 * helpers turn the filter's settings into a uniform, a blur request, an offset and vertices.
 * BevelProgram::apply hands these to the shared blurred-alpha pass, which calls back for the
 * vertices once it knows what the blur covers.
 */
#include "render/gpu/filters/bevel.hpp"

#include <cmath>

#include "pass.hpp"
#include "swf/filter.hpp"

namespace render::gpu {
namespace {

// Scales colour by alpha: red 255 at alpha 128 becomes about 0.502, with alpha 0.502.
std::array<float, 4> premultiplied(swf::Color c) {
  const float a = c.a / 255.0f;
  return {c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
}

}  // namespace

BevelUniform bevel_uniform(const BevelFilter& filter) {
  namespace flags = swf::filter_flags;
  BevelUniform u;
  u.highlight_color = premultiplied(filter.highlight_color);
  u.shadow_color = premultiplied(filter.shadow_color);
  u.strength = filter.strength.to_f32();
  // On top draws both sides whatever the inner bit says.
  u.bevel_type = (filter.flags & flags::ON_TOP)         ? BevelType::Full
                 : (filter.flags & flags::INNER_SHADOW) ? BevelType::Inner
                                                        : BevelType::Outer;
  u.knockout = (filter.flags & flags::KNOCKOUT) != 0;
  u.composite_source = 1;
  return u;
}

// Moves the low four bits of flags, the pass count in SWF's bevel record, up to bits 3 to 6, where
// SWF's blur record keeps its own. Flags ending in binary 0011 give 0x18, three passes. The mask
// drops the other flags.
BlurFilter bevel_blur(const BevelFilter& filter) {
  return {filter.blur_x, filter.blur_y, static_cast<std::uint8_t>((filter.flags << 3) & 0x78)};
}

// Polar to cartesian, with the angle in radians: distance 4 at angle 0 gives (4, 0).
FilterPoint bevel_offset(const BevelFilter& filter) {
  const float angle = filter.angle.to_f32();
  const float distance = filter.distance.to_f32();
  return {distance * std::cos(angle), distance * std::sin(angle)};
}

// Each vertex carries three texture coordinates: the source, the blur moved by the offset, and the
// blur moved the opposite way. Index i must mean the same corner in all four arrays.
std::array<BevelVertex, 4> bevel_vertices(const FilterInput& input, FilterPoint offset, bool blur_is_region) {
  const FilterPoint back{-offset.x, -offset.y};
  const FilterCorners source = texture_corners(input);
  const FilterCorners left = blurred_corners(input, offset, blur_is_region);
  const FilterCorners right = blurred_corners(input, back, blur_is_region);
  std::array<BevelVertex, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = {kFilterPositions[i], source[i], left[i], right[i]};
  return out;
}

base::Result<BevelProgram, ::gpu::Error> BevelProgram::create(const ::gpu::Device& device, const Shaders& shaders) {
  return BevelProgram{OSTREL_TRY(
      FilterProgram::create(device, shaders,
                            {"bevel filter", ShaderId::bevel_filter,
                             filters::blurred_alpha_entries(sizeof(BevelUniform)), 4, sizeof(BevelUniform)}))};
}

base::Result<CommandTarget, ::gpu::Error> BevelProgram::apply(FilterContext& context, const FilterInput& input,
                                                              const BevelFilter& filter,
                                                              const BlurProgram& blur) const {
  const auto uniform = bevel_uniform(filter);
  return filters::blurred_alpha_pass(context, input, program, blur, bevel_blur(filter), filter_bytes(uniform),
                                     [&](bool is_region) {
                                       // Built inside the callback because the blur coordinates
                                       // depend on is_region, which is not known before the blur
                                       // has run.
                                       const auto vertices = bevel_vertices(input, bevel_offset(filter), is_region);
                                       return program.write_vertices(context, filter_bytes(vertices));
                                     });
}

}  // namespace render::gpu
