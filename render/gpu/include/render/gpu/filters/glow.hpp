#pragma once
// The glow filter, and the drop shadow as a glow whose blurred alpha is read at
// an offset: the input's alpha blurred, coloured, strengthened and composed
// with the input in one more pass.
#include <array>
#include <cstdint>

#include "render/filters.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

struct GlowUniform {
  std::array<float, 4> color{};  // not premultiplied
  float strength = 0;
  std::uint32_t inner = 0;
  std::uint32_t knockout = 0;
  std::uint32_t composite_source = 0;
  bool operator==(const GlowUniform&) const = default;
};
static_assert(sizeof(GlowUniform) == 32);

struct GlowVertex {
  FilterPoint position;
  FilterPoint source_uv;
  FilterPoint blur_uv;
};
static_assert(sizeof(GlowVertex) == 24);

GlowUniform glow_uniform(const GlowFilter& filter);
// The blur of the glow's alpha: its size, and its quality in the blur's bits.
BlurFilter glow_blur(const GlowFilter& filter);
// A drop shadow is a glow with the same colour, sizes, strength and flags...
GlowFilter glow_of_drop_shadow(const DropShadowFilter& filter);
// ...whose blurred alpha is read this many pixels away: (-d cos a, -d sin a).
FilterPoint drop_shadow_offset(const DropShadowFilter& filter);

// The quad's vertices: source_uv reads the input's region; blur_uv reads the
// blurred alpha `offset` pixels away, in the coordinates of a texture of the
// region's size when the blur made one, else in the input texture's.
std::array<GlowVertex, 4> glow_vertices(const FilterInput& input, FilterPoint offset, bool blur_is_region);

class GlowProgram {
public:
  static base::Result<GlowProgram, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders);

  // A target of the input's size. `offset` is (0, 0) for a glow.
  base::Result<CommandTarget, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                  const GlowFilter& filter, const BlurProgram& blur,
                                                  FilterPoint offset) const;

  FilterProgram program;
};

}  // namespace render::gpu
