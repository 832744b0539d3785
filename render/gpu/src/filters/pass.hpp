#pragma once
// The steps every filter pass takes: a fresh output target of the input's size,
// format and sample count, and one full-quad draw into it.
#include <functional>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "render/gpu/filters/blur.hpp"
#include "render/gpu/filters/program.hpp"
#include "render/gpu/surface.hpp"

namespace render::gpu::filters {

// Cleared to transparent black by its first pass (or by ensure_cleared).
base::Result<CommandTarget, ::gpu::Error> output_target(FilterContext& context, const FilterInput& input);

// Begins a pass on the target, draws the quad's six indices over `vertices` with
// the pipeline and group 0, and ends the pass.
base::Result<void, ::gpu::Error> draw_pass(FilterContext& context, CommandTarget& target,
                                           const ::gpu::RenderPipeline& pipeline, const ::gpu::BindGroup& group,
                                           const ::gpu::Buffer& vertices);

// A uniform binding of the program's whole uniform buffer.
inline ::gpu::BufferBinding uniform_binding(const FilterProgram& program) {
  return ::gpu::BufferBinding{program.uniform_buffer, 0, program.uniform_size};
}

// The blurred copy that glow and bevel read their alpha from: the blur's target
// (cleared when no pass drew), or the input texture itself when the blur draws
// nothing.
struct BlurredAlpha {
  std::optional<CommandTarget> target;
  ::gpu::TextureView view;
  bool is_region() const { return target.has_value(); }
};

// The group of glow and bevel: the input (0), an unfiltered sampler (1), the
// uniform (2) and the blurred texture (3), all read unfiltered.
std::vector<::gpu::BindGroupLayoutEntry> blurred_alpha_entries(std::uint64_t uniform_size);

// Glow and bevel: blur the input, then one pass of `program` over the input and
// the blurred texture with the uniform and the vertices made for that texture
// (`vertices_for(is_region)`); the blur's target goes back to the pool after.
base::Result<CommandTarget, ::gpu::Error> blurred_alpha_pass(
    FilterContext& context, const FilterInput& input, const FilterProgram& program, const BlurProgram& blur,
    const BlurFilter& blur_filter, std::span<const std::byte> uniform,
    const std::function<base::Result<void, ::gpu::Error>(bool is_region)>& write_vertices);

}  // namespace render::gpu::filters
