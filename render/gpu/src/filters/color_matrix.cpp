/*
 * Recolours the input region through a colour matrix in a single draw into a new target. apply
 * gathers the pipeline, target, uniform, vertices and bind group before it draws. copy runs the
 * same path with the identity matrix, which makes this program the plain region copy for filters
 * that draw nothing.
 */
#include "render/gpu/filters/color_matrix.hpp"

#include "pass.hpp"

namespace render::gpu {

base::Result<ColorMatrixProgram, ::gpu::Error> ColorMatrixProgram::create(const ::gpu::Device& device,
                                                                          const Shaders& shaders) {
  using ::gpu::ShaderStages;
  // The uniform's binding size, 80 bytes, holds twenty 32-bit floats, as many as SWF's 4 by 5
  // colour matrix. It is written as a literal beside sizeof(ColorMatrixUniform), so the two must
  // be changed together.
  return ColorMatrixProgram{OSTREL_TRY(FilterProgram::create(
      device, shaders,
      {"color matrix filter",
       ShaderId::color_matrix_filter,
       {{0, ShaderStages::Fragment, ::gpu::TextureBindingLayout{}},
        {1, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}},
        {2, ShaderStages::Fragment, ::gpu::BufferBindingLayout{::gpu::BufferBindingType::Uniform, false, 80}}},
       2,
       sizeof(ColorMatrixUniform)}))};
}

base::Result<CommandTarget, ::gpu::Error> ColorMatrixProgram::apply(FilterContext& context, const FilterInput& input,
                                                                    const ColorMatrixFilter& filter) const {
  const Descriptors& d = context.descriptors;
  // The pipeline has to match the input's sample count, so it is looked up per call rather than
  // stored for one fixed count.
  const ::gpu::RenderPipeline* pipeline = OSTREL_TRY(program.pipeline(d, input.texture.sample_count()));
  CommandTarget output = OSTREL_TRY(filters::output_target(context, input));
  const ::gpu::TextureView input_view = OSTREL_TRY(input.texture.create_view());
  OSTREL_TRY(program.write_uniform(context, filter_bytes(ColorMatrixUniform{filter.matrix})));
  OSTREL_TRY(program.write_vertices(context, filter_bytes(input_vertices(input))));
  // Nearest sampling takes one texel without mixing in its neighbours, so a matrix acts on
  // unblended colours and the identity copy is not softened.
  const ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group(
      {"color matrix filter",
       program.bind_group_layout,
       {{0, input_view}, {1, d.bitmap_samplers.clamp_nearest()}, {2, filters::uniform_binding(program)}}}));
  OSTREL_TRY(filters::draw_pass(context, output, *pipeline, group, program.vertex_buffer));
  return output;
}

base::Result<CommandTarget, ::gpu::Error> ColorMatrixProgram::copy(FilterContext& context,
                                                                   const FilterInput& input) const {
  return apply(context, input, ColorMatrixFilter{kIdentityColorMatrix});
}

}  // namespace render::gpu
