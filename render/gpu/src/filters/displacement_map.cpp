/*
 * Shifts the input's pixels according to the colours of a second bitmap, the map.
 * displacement_map_uniform packs the filter's settings and both texture sizes for the shader, and
 * displacement_shader_mode translates the mode. DisplacementMapProgram::apply binds input and map
 * together and draws once, or returns nothing when there is no map.
 */
#include "render/gpu/filters/displacement_map.hpp"

#include "pass.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu {

// The shader numbers the modes differently from the enum: Clamp becomes 1, Color 3, Ignore 2 and
// Wrap 0. Reordering the enum means reordering this table.
std::uint32_t displacement_shader_mode(DisplacementMapFilterMode mode) {
  // By DisplacementMapFilterMode: Clamp, Color, Ignore, Wrap.
  constexpr std::array<std::uint32_t, 4> kShaderModes = {1, 3, 2, 0};
  // The mask keeps the index within the four entries, even for a value outside the enum.
  return kShaderModes[static_cast<std::size_t>(mode) & 3];
}

// The sizes are those of the whole textures, not of the filtered region. Unlike the bevel colours,
// this colour is passed without multiplying it by alpha.
DisplacementMapUniform displacement_map_uniform(const DisplacementMapFilter& filter, const ::gpu::Texture& source,
                                                const ::gpu::Texture& map) {
  const swf::Color c = filter.color;
  DisplacementMapUniform u;
  u.color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  // Two channel selectors share one integer, x in the higher byte: x = 1 and y = 2 give 258.
  // component_y must stay below 256 or it would spill into x.
  u.components = std::uint32_t{filter.component_x} * 256 + filter.component_y;
  u.mode = displacement_shader_mode(filter.mode);
  u.scale_x = filter.scale_x;
  u.scale_y = filter.scale_y;
  u.source_width = static_cast<float>(source.width());
  u.source_height = static_cast<float>(source.height());
  u.map_width = static_cast<float>(map.width());
  u.map_height = static_cast<float>(map.height());
  u.offset_x = static_cast<float>(filter.map_point_x);
  u.offset_y = static_cast<float>(filter.map_point_y);
  u.viewscale_x = filter.viewscale_x;
  u.viewscale_y = filter.viewscale_y;
  return u;
}

base::Result<DisplacementMapProgram, ::gpu::Error> DisplacementMapProgram::create(const ::gpu::Device& device,
                                                                                  const Shaders& shaders) {
  using ::gpu::ShaderStages;
  // Binding 3 is declared non-filtering, so WebGPU accepts only a nearest sampler there, which is
  // why apply puts clamp_nearest() in that slot. The 64 bytes of binding 4 match the sixteen
  // four-byte values filled in by displacement_map_uniform.
  return DisplacementMapProgram{OSTREL_TRY(FilterProgram::create(
      device, shaders,
      {"displacement map filter",
       ShaderId::displacement_map_filter,
       {{0, ShaderStages::Fragment, ::gpu::TextureBindingLayout{}},
        {1, ShaderStages::Fragment, ::gpu::TextureBindingLayout{}},
        {2, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}},
        {3, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{::gpu::SamplerBindingType::NonFiltering}},
        {4, ShaderStages::Fragment, ::gpu::BufferBindingLayout{::gpu::BufferBindingType::Uniform, false, 64}}},
       2,
       sizeof(DisplacementMapUniform)}))};
}

base::Result<std::optional<CommandTarget>, ::gpu::Error> DisplacementMapProgram::apply(
    FilterContext& context, const FilterInput& input, const DisplacementMapFilter& filter) const {
  const Descriptors& d = context.descriptors;
  // Looked up before the map is checked, so a pipeline error is reported even when there turns out
  // to be nothing to draw.
  const ::gpu::RenderPipeline* pipeline = OSTREL_TRY(program.pipeline(d, input.texture.sample_count()));
  // A disposed map bitmap arrives as no map.
  if (!filter.map_bitmap || !*filter.map_bitmap) return std::nullopt;
  // The downcast relies on the handle being this backend's own Texture type.
  const ::gpu::Texture& map = downcast_handle<Texture>(**filter.map_bitmap).texture;
  CommandTarget output = OSTREL_TRY(filters::output_target(context, input));
  const ::gpu::TextureView input_view = OSTREL_TRY(input.texture.create_view());
  const ::gpu::TextureView map_view = OSTREL_TRY(map.create_view());
  OSTREL_TRY(program.write_uniform(context, filter_bytes(displacement_map_uniform(filter, input.texture, map))));
  OSTREL_TRY(program.write_vertices(context, filter_bytes(input_vertices(input))));
  const ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group({"displacement map filter",
                                                                        program.bind_group_layout,
                                                                        {{0, input_view},
                                                                         {1, map_view},
                                                                         {2, d.bitmap_samplers.samplers[0]},
                                                                         {3, d.bitmap_samplers.clamp_nearest()},
                                                                         {4, filters::uniform_binding(program)}}}));
  OSTREL_TRY(filters::draw_pass(context, output, *pipeline, group, program.vertex_buffer));
  return std::optional<CommandTarget>(std::move(output));
}

}  // namespace render::gpu
