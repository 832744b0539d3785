#pragma once
// The bevel filter: the input's alpha blurred, then read at the angle's two
// sides; the highlight shows where the near side is denser, the shadow where
// the far side is.
#include <array>
#include <cstdint>

#include "render/filters.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

enum class BevelType : std::uint32_t { Outer = 0, Inner = 1, Full = 2 };

struct BevelUniform {
  std::array<float, 4> highlight_color{};  // premultiplied by its own alpha
  std::array<float, 4> shadow_color{};
  float strength = 0;
  BevelType bevel_type = BevelType::Outer;
  std::uint32_t knockout = 0;
  std::uint32_t composite_source = 1;
  bool operator==(const BevelUniform&) const = default;
};
static_assert(sizeof(BevelUniform) == 48);

struct BevelVertex {
  FilterPoint position;
  FilterPoint source_uv;
  FilterPoint blur_uv_left;
  FilterPoint blur_uv_right;
};
static_assert(sizeof(BevelVertex) == 32);

BevelUniform bevel_uniform(const BevelFilter& filter);
// The blur of the bevel's alpha: its size, and its quality in the blur's bits.
BlurFilter bevel_blur(const BevelFilter& filter);
// (distance cos angle, distance sin angle) in pixels.
FilterPoint bevel_offset(const BevelFilter& filter);
// As glow_vertices, with the blurred alpha read at +offset (left) and -offset (right).
std::array<BevelVertex, 4> bevel_vertices(const FilterInput& input, FilterPoint offset, bool blur_is_region);

class BevelProgram {
public:
  static base::Result<BevelProgram, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders);

  base::Result<CommandTarget, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                  const BevelFilter& filter, const BlurProgram& blur) const;

  FilterProgram program;
};

}  // namespace render::gpu
