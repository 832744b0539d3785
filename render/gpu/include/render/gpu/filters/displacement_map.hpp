#pragma once
// The displacement map filter: every pixel of the input moved by amounts read
// from two channels of a second bitmap.
#include <array>
#include <cstdint>
#include <optional>

#include "render/filters.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

struct DisplacementMapUniform {
  std::array<float, 4> color{};  // not premultiplied
  std::uint32_t components = 0;  // x channel code × 256 + y channel code
  std::uint32_t mode = 0;        // the shader's numbering: Wrap 0, Clamp 1, Ignore 2, Color 3
  float scale_x = 0, scale_y = 0;
  float source_width = 0, source_height = 0;  // the whole input texture
  float map_width = 0, map_height = 0;
  float offset_x = 0, offset_y = 0;  // the map's point in the input texture
  float viewscale_x = 1, viewscale_y = 1;
  bool operator==(const DisplacementMapUniform&) const = default;
};
static_assert(sizeof(DisplacementMapUniform) == 64);

std::uint32_t displacement_shader_mode(DisplacementMapFilterMode mode);
DisplacementMapUniform displacement_map_uniform(const DisplacementMapFilter& filter, const ::gpu::Texture& source,
                                                const ::gpu::Texture& map);

class DisplacementMapProgram {
public:
  static base::Result<DisplacementMapProgram, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders);

  // None when the filter has no map bitmap. A map of another backend is a
  // programming error.
  base::Result<std::optional<CommandTarget>, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                                 const DisplacementMapFilter& filter) const;

  FilterProgram program;
};

}  // namespace render::gpu
