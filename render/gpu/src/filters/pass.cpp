/*
 * Runs the drawing steps that filters share, recording everything on the context's encoder.
 * blurred_alpha_pass is the main path: it blurs the input, makes the output target, uploads the
 * uniform and vertices, binds both textures and draws the quad through draw_pass. Any step that
 * fails ends the pass early and hands its error to the caller.
 */
#include "pass.hpp"

namespace render::gpu::filters {

base::Result<CommandTarget, ::gpu::Error> output_target(FilterContext& context, const FilterInput& input) {
  // Sized by the input's region, not its whole texture. The sample count has to match the
  // pipeline, which blurred_alpha_pass picks by the input's count.
  return CommandTarget::create(context.descriptors, context.texture_pool, {input.width, input.height, 1},
                               input.texture.format(), input.texture.sample_count(),
                               FreshWithColor{::gpu::Color::transparent()}, context.encoder);
}

base::Result<void, ::gpu::Error> draw_pass(FilterContext& context, CommandTarget& target,
                                           const ::gpu::RenderPipeline& pipeline, const ::gpu::BindGroup& group,
                                           const ::gpu::Buffer& vertices) {
  ::gpu::RenderPass pass = OSTREL_TRY(
      context.encoder.begin_render_pass({"filter", {target.color_attachment()}, std::nullopt}));
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  pass.set_vertex_buffer(0, vertices);
  pass.set_index_buffer(context.descriptors.quad.indices, ::gpu::IndexFormat::Uint32);
  pass.draw_indexed(6);
  pass.end();
  return {};
}

std::vector<::gpu::BindGroupLayoutEntry> blurred_alpha_entries(std::uint64_t uniform_size) {
  using ::gpu::ShaderStages;
  // Unfilterable textures may only be read through a non-filtering sampler, so this type, the
  // sampler entry below and the nearest sampler bound in blurred_alpha_pass must change together.
  const ::gpu::TextureBindingLayout unfiltered{::gpu::TextureSampleType::FloatNonFilterable};
  return {
      {0, ShaderStages::Fragment, unfiltered},
      {1, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{::gpu::SamplerBindingType::NonFiltering}},
      {2, ShaderStages::Fragment, ::gpu::BufferBindingLayout{::gpu::BufferBindingType::Uniform, false, uniform_size}},
      {3, ShaderStages::Fragment, unfiltered}};
}

base::Result<CommandTarget, ::gpu::Error> blurred_alpha_pass(
    FilterContext& context, const FilterInput& input, const FilterProgram& program, const BlurProgram& blur,
    const BlurFilter& blur_filter, std::span<const std::byte> uniform,
    const std::function<base::Result<void, ::gpu::Error>(bool is_region)>& write_vertices) {
  const Descriptors& d = context.descriptors;
  const ::gpu::RenderPipeline* pipeline = OSTREL_TRY(program.pipeline(d, input.texture.sample_count()));
  const ::gpu::TextureView input_view = OSTREL_TRY(input.texture.create_view());
  // The view starts as the input's own, which stays in use when the blur returns no target.
  BlurredAlpha blurred{OSTREL_TRY(blur.apply(context, input, blur_filter)), input_view};
  if (blurred.target) {
    // A target that no pass drew into still has its clear pending; without this the shader could
    // read old pixels of a pooled texture.
    OSTREL_TRY(blurred.target->ensure_cleared(context.encoder));
    blurred.view = blurred.target->color_view();
  }
  CommandTarget output = OSTREL_TRY(output_target(context, input));
  // Both uploads use the encoder, so they must come before draw_pass opens a render pass on it.
  OSTREL_TRY(program.write_uniform(context, uniform));
  OSTREL_TRY(write_vertices(blurred.is_region()));
  const ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group(
      {std::string(program.layout().label),
       program.bind_group_layout,
       {{0, input_view}, {1, d.bitmap_samplers.clamp_nearest()}, {2, uniform_binding(program)}, {3, blurred.view}}}));
  OSTREL_TRY(draw_pass(context, output, *pipeline, group, program.vertex_buffer));
  return output;
}

}  // namespace render::gpu::filters
