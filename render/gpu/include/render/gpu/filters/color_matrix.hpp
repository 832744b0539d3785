#pragma once
// The colour matrix filter: every pixel's unpremultiplied channels through a
// 4 x 5 matrix. With the identity matrix it is also the filters' only copy.
#include <array>

#include "render/filters.hpp"
#include "render/gpu/filters/program.hpp"

namespace render::gpu {

// Row by row as stored; the offsets (in 0 to 255 units) are divided in the shader.
struct ColorMatrixUniform {
  std::array<float, 20> matrix{};
};
static_assert(sizeof(ColorMatrixUniform) == 80);

inline constexpr std::array<float, 20> kIdentityColorMatrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                                               0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

class ColorMatrixProgram {
public:
  static base::Result<ColorMatrixProgram, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders);

  base::Result<CommandTarget, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                  const ColorMatrixFilter& filter) const;
  // The input's region unchanged, in a target of its size.
  base::Result<CommandTarget, ::gpu::Error> copy(FilterContext& context, const FilterInput& input) const;

  FilterProgram program;
};

}  // namespace render::gpu
