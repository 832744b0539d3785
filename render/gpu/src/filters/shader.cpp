/*
 * Runs a Pixel Bender shader as a filter, with the input texture as its first image and a fresh
 * target as its output. A shader that fails to run is reported and gives an empty optional, while
 * failing to make the target is returned as an error.
 */
#include "render/gpu/filters/shader.hpp"

#include "pass.hpp"
#include "render/gpu/pixel_bender.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu {

base::Result<std::optional<CommandTarget>, ::gpu::Error> ShaderFilterProgram::apply(FilterContext& context,
                                                                                    const FilterInput& input,
                                                                                    const ShaderFilter& filter) const {
  CommandTarget target = OSTREL_TRY(filters::output_target(context, input));
  // Copied because the filter is const and its image argument is replaced for this run.
  std::vector<PixelBenderShaderArgument> arguments = filter.shader_args;
  for (PixelBenderShaderArgument& argument : arguments) {
    if (auto* image = std::get_if<PixelBenderImageInput>(&argument)) {
      image->texture = BitmapHandle(std::make_shared<Texture>(input.texture));
      // Only the first image argument takes the input; later ones keep the textures they came
      // with.
      break;
    }
  }
  auto ran = pixel_bender::run_pixelbender_shader_impl(
      context.descriptors, filter.shader, ShaderMode::Filter, arguments,
      {target.color_texture(), target.color_attachment(), target.sample_count(), input}, context.encoder);
  if (!ran) {
    pixel_bender::report_failure(filter.shader, "Failed to run pixelbender shader", ran.error());
    return std::nullopt;
  }
  return std::optional<CommandTarget>(std::move(target));
}

}  // namespace render::gpu
