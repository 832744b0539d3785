#pragma once
// FilterPrograms: the GPU objects of every bitmap filter, made with the
// descriptors, and the dispatch of a render::Filter to its passes. A kind the
// GPU does not draw (convolution, gradient bevel, gradient glow) is copied
// unchanged and reported once per process.
#include <cstdint>

#include "render/filters.hpp"
#include "render/gpu/filters/bevel.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/color_matrix.hpp"
#include "render/gpu/filters/displacement_map.hpp"
#include "render/gpu/filters/glow.hpp"
#include "render/gpu/filters/program.hpp"
#include "render/gpu/filters/shader.hpp"

namespace render::gpu {

// Bit n set: kind n is drawn on the GPU (all but convolution, gradient bevel and
// gradient glow).
inline constexpr std::uint32_t kGpuFilterKinds = 0x277;
inline bool is_gpu_filter(const Filter& filter) { return (kGpuFilterKinds >> filter.kind()) & 1u; }

struct FilterPrograms {
  // Layouts and buffers only: pipelines are made on first use.
  static base::Result<FilterPrograms, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders);

  // A target of the input's size holding the filtered region, cleared when no
  // pass drew into it. Every pass and copy goes to the context's encoder.
  base::Result<CommandTarget, ::gpu::Error> apply(FilterContext& context, const FilterInput& input,
                                                  const Filter& filter) const;

  BlurProgram blur;
  ColorMatrixProgram color_matrix;
  GlowProgram glow;
  BevelProgram bevel;
  DisplacementMapProgram displacement_map;
  ShaderFilterProgram shader;
};

}  // namespace render::gpu
