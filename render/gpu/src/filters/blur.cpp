/*
 * Blurs by repeated one-dimensional passes, alternating between two targets. blur_passes turns the
 * filter into a list of horizontal and vertical passes, and blur_uniform computes the sampling
 * values for each. BlurProgram::apply runs the list, reading the input first and then its own
 * previous output, and returns the target written last, or nothing if the list is empty.
 */
#include "render/gpu/filters/blur.hpp"

#include <algorithm>
#include <cmath>

#include "pass.hpp"

namespace render::gpu {

// An axis of size 1 or less is left out because it would change nothing. Two rounds of 4 x 1
// therefore give two horizontal passes, and 1 x 1 gives an empty list.
std::vector<BlurPass> blur_passes(const BlurFilter& filter) {
  const float width = std::min(filter.blur_x.to_f32(), kMaxBlurSize);
  const float height = std::min(filter.blur_y.to_f32(), kMaxBlurSize);
  std::vector<BlurPass> passes;
  for (unsigned round = 0; round < filter.num_passes(); ++round) {
    if (width > 1.0f) passes.push_back({true, width});
    if (height > 1.0f) passes.push_back({false, height});
  }
  return passes;
}

// Requires pass.size above 1, as blur_passes ensures, so that m is not negative. For size 4, half
// is 1.5, m is 1, m2 is 2, first_weight is 127/255 (about 0.498) and last_weight about 1.498.
// Together m2 and the two weights make up the size, apart from the rounding down to 1/255 steps.
BlurUniform blur_uniform(const BlurPass& pass, std::uint32_t grid_width, std::uint32_t grid_height) {
  BlurUniform u;
  if (pass.horizontal) {
    // One texel step in texture coordinates; the other axis keeps its default.
    u.dir_x = 1.0f / static_cast<float>(grid_width);
  } else {
    u.dir_y = 1.0f / static_cast<float>(grid_height);
  }
  u.full_size = pass.size;
  const float half = (pass.size - 1.0f) / 2.0f;
  u.m = std::ceil(half) - 1.0f;
  u.m2 = u.m * 2.0f;
  u.first_weight = std::floor((half - u.m) * 255.0f) / 255.0f;
  // With no end weight the last sample sits on its first texel.
  u.last_offset = u.first_weight > 0.0f ? 1.0f / (1.0f / u.first_weight + 1.0f) : 0.0f;
  u.last_weight = u.first_weight + 1.0f;
  return u;
}

base::Result<BlurProgram, ::gpu::Error> BlurProgram::create(const ::gpu::Device& device, const Shaders& shaders) {
  using ::gpu::ShaderStages;
  return BlurProgram{OSTREL_TRY(FilterProgram::create(
      device, shaders,
      {"blur filter",
       ShaderId::blur_filter,
       {{0, ShaderStages::Fragment, ::gpu::TextureBindingLayout{}},
        {1, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}},
        {2, ShaderStages::VertexFragment, ::gpu::BufferBindingLayout{::gpu::BufferBindingType::Uniform, false, 32}}},
       2,
       sizeof(BlurUniform)}))};
}

base::Result<std::optional<CommandTarget>, ::gpu::Error> BlurProgram::apply(FilterContext& context,
                                                                            const FilterInput& input,
                                                                            const BlurFilter& filter) const {
  const ::gpu::RenderPipeline* pipeline = OSTREL_TRY(
      program.pipeline(context.descriptors, input.texture.sample_count()));
  const std::vector<BlurPass> passes = blur_passes(filter);
  // No passes means no target: the caller must then supply the unblurred picture itself.
  if (passes.empty()) return std::nullopt;

  std::vector<CommandTarget> targets;
  targets.push_back(OSTREL_TRY(filters::output_target(context, input)));
  targets.push_back(OSTREL_TRY(filters::output_target(context, input)));
  OSTREL_TRY(program.write_vertices(context, filter_bytes(input_vertices(input))));
  const ::gpu::TextureView input_view = OSTREL_TRY(input.texture.create_view());
  const Descriptors& d = context.descriptors;

  // The first pass writes target 1, the second target 0, and so on, so a pass never samples the
  // texture it renders into. Four passes end in target 0.
  std::size_t front = 0;
  bool first = true;
  for (const BlurPass& pass : passes) {
    const std::size_t back = 1 - front;
    // The first pass reads the region of the input; later ones the whole of the
    // previous pass's target.
    const ::gpu::TextureView& source = first ? input_view : targets[front].color_view();
    const ::gpu::Buffer& vertices = first ? program.vertex_buffer : d.quad.filter_vertices;
    // The first pass samples the full input texture, which may be larger than the region, so its
    // texel step comes from the texture's size. Later sources are only as large as the region.
    const std::uint32_t grid_width = first ? input.texture.width() : input.width;
    const std::uint32_t grid_height = first ? input.texture.height() : input.height;
    OSTREL_TRY(program.write_uniform(context, filter_bytes(blur_uniform(pass, grid_width, grid_height))));
    const ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group(
        {"blur filter",
         program.bind_group_layout,
         {{0, source}, {1, d.bitmap_samplers.samplers[2]}, {2, filters::uniform_binding(program)}}}));
    OSTREL_TRY(filters::draw_pass(context, targets[back], *pipeline, group, vertices));
    front = back;
    first = false;
  }
  return std::optional<CommandTarget>(std::move(targets[front]));
}

}  // namespace render::gpu
