// The backend's Pixel Bender jobs: compiling a parsed shader on its device,
// and running one into a bitmap's texture or into a new float texture whose
// pixels come straight back as bytes.
#include <fmt/format.h>

#include <cstring>

#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/pixel_bender.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {
namespace {

// The channels of the shader's result: those of its last output parameter's register.
base::Result<std::uint32_t, Error> output_channels(const PixelBenderShader& shader) {
  // The search runs from the back, so with several outputs the last one decides. Parameters of
  // another kind and inputs are passed over.
  for (auto it = shader.params.rbegin(); it != shader.params.rend(); ++it) {
    const auto* param = std::get_if<PixelBenderNormalParam>(&*it);
    if (!param || param->qualifier != PixelBenderParamQualifier::Output) continue;
    const std::vector<PixelBenderRegChannel>& channels = param->reg.channels;
    // A matrix output leaves the loop and ends in the same error as a shader with no output. The
    // empty test comes first because front() needs an element; an empty list gives a count of 0.
    if (!channels.empty() && is_matrix(channels.front())) break;
    return static_cast<std::uint32_t>(channels.size());
  }
  return std::unexpected(Error::pixel_bender("No output parameter"));
}

// The first `channels` floats of every texel, row after row.
std::vector<std::uint8_t> output_bytes(std::span<const std::uint8_t> mapped, std::uint32_t padded_row,
                                       std::uint32_t width, std::uint32_t height, std::uint32_t texel_size,
                                       std::uint32_t channels) {
  // Four bytes for each float that is kept. With 3 channels in a texel of 16 bytes, kept is 12 and
  // the last 4 bytes of the texel are dropped.
  const std::size_t kept = std::size_t{channels} * 4;
  // A mapped row is at least width * texel_size bytes, so equality here means there is neither row
  // padding nor a spare channel, and the block can be copied whole. Otherwise the loops below pick
  // the bytes texel by texel.
  if (padded_row == width * kept) return {mapped.begin(), mapped.begin() + std::size_t{padded_row} * height};
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t{width} * height * kept);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = mapped.data() + std::size_t{y} * padded_row;
    for (std::uint32_t x = 0; x < width; ++x) {
      // Steps by the full texel but copies only its first kept bytes. The step from row to row
      // uses padded_row, so the padding at a row's end is skipped.
      const std::uint8_t* texel = row + std::size_t{x} * texel_size;
      out.insert(out.end(), texel, texel + kept);
    }
  }
  return out;
}

}  // namespace

// The handle owns the shader built for this device. run_pixelbender_shader later checks its type
// id and casts it back to PixelBenderGpuShader, so the two methods must agree on that type.
base::Result<PixelBenderShaderHandle, Error> GpuRenderBackend::compile_pixelbender_shader(
    const PixelBenderShader& shader) {
  return PixelBenderShaderHandle(OSTREL_TRY(PixelBenderGpuShader::create(descriptors_->device, shader)));
}

base::Result<PixelBenderOutput, Error> GpuRenderBackend::run_pixelbender_shader(
    PixelBenderShaderHandle shader, std::span<const PixelBenderShaderArgument> arguments,
    const PixelBenderTarget& target) {
  // The type id test is what makes the static_cast below valid. A null handle fails with the same
  // error.
  if (!shader || shader->type_id() != type_id_of<PixelBenderGpuShader>()) {
    return std::unexpected(Error::pixel_bender("Shader handle of another backend"));
  }
  const std::uint32_t channels = OSTREL_TRY(
      output_channels(static_cast<const PixelBenderGpuShader&>(*shader).shader()));
  // Turns a device error into the error type of this method, keeping its message.
  auto gpu_failed = [](const ::gpu::Error& e) { return std::unexpected(Error::pixel_bender(e.message)); };

  const auto* bitmap = std::get_if<BitmapHandle>(&target);
  std::optional<::gpu::Texture> texture;
  if (bitmap) {
    // As with the shader, the bitmap must be this backend's Texture before it is cast. The job
    // then draws straight into that texture, and no new one is made.
    if (!*bitmap || (*bitmap)->type_id() != type_id_of<Texture>()) {
      return std::unexpected(Error::pixel_bender("Target bitmap is not a texture of this backend"));
    }
    texture = static_cast<const Texture&>(**bitmap).texture;
    forget_kept_frame();
  } else {
    const auto& bytes = std::get<PixelBenderTargetBytes>(target);
    // Sizes are refused before the device sees them: a zero side as empty, a side over the maximum
    // as too large.
    if (bytes.width == 0 || bytes.height == 0) {
      return std::unexpected(Error::empty_size(fmt::format("{} x {}", bytes.width, bytes.height)));
    }
    if (bytes.width > max_texture_dimension() || bytes.height > max_texture_dimension()) {
      return std::unexpected(Error::too_large());
    }
    // The texture's format follows from the shader's channel count. The same count later decides
    // how many floats of a texel reach the caller.
    const ::gpu::TextureFormat format = OSTREL_TRY(pixel_bender::texture_format_for_channels(channels));
    auto made = descriptors_->device.create_texture({"PixelBender output texture",
                                                     {bytes.width, bytes.height, 1},
                                                     1,
                                                     1,
                                                     ::gpu::TextureDimension::D2,
                                                     format,
                                                     kBitmapTextureUsage,
                                                     {format}});
    if (!made) return gpu_failed(made.error());
    texture = std::move(*made);
  }
  // Both kinds of target meet here. The size is read from the texture itself, because a bitmap
  // target brings no width or height of its own.
  const std::uint32_t width = texture->width();
  const std::uint32_t height = texture->height();
  // The read-back buffer is sized from the padded row length of this format. It is taken from the
  // pool for a bitmap target as well, where the sync handle made at the end works from the same
  // texture target.
  const BufferDimensions dimensions = BufferDimensions::create(width, height, texture->format());
  auto buffer = offscreen_buffer_pool_->take(*descriptors_, dimensions);
  if (!buffer) return gpu_failed(buffer.error());
  TextureTarget texture_target(*texture, BufferSlot(std::move(*buffer)), {0, 0, width, height});
  auto frame = texture_target.get_next_texture();
  if (!frame) return gpu_failed(frame.error());

  // The job replaces the target's pixels: its pass starts from transparent black.
  OSTREL_TRY(pixel_bender::run_pixelbender_shader_impl(
      *descriptors_, shader, ShaderMode::ShaderJob, arguments,
      {*texture,
       ::gpu::RenderPassColorAttachment{frame->view, std::nullopt, ::gpu::LoadOp::Clear, ::gpu::Color::transparent(),
                                        ::gpu::StoreOp::Store},
       1,
       FilterInput{*texture, 0, 0, width, height}},
      command_encoder_));

  // Submitted at once, with the copy into the read-back buffer.
  pending_count_ = 0;
  // The belt has to be finished before the commands that copy out of it are submitted, and
  // recalled after the submission so its memory can be used again.
  staging_belt_.finish();
  // The replacement encoder is made before the old one is taken out, so command_encoder_ still
  // holds an encoder when this call or the finish below fails.
  auto fresh = descriptors_->device.create_command_encoder("upload batch");
  if (!fresh) return gpu_failed(fresh.error());
  ::gpu::CommandEncoder old = std::exchange(command_encoder_, std::move(*fresh));
  auto commands = old.finish();
  if (!commands) return gpu_failed(commands.error());
  std::vector<::gpu::CommandBuffer> buffers;
  buffers.push_back(std::move(*commands));
  auto index = texture_target.submit(descriptors_->device, descriptors_->queue, std::move(buffers), std::move(*frame));
  // Recalled before the result is looked at, so a failed submission gives the belt its memory back
  // too.
  staging_belt_.recall();
  if (!index) return gpu_failed(index.error());
  last_submission_ = *index;

  // A bitmap's pixels are not read here. The sync handle carries the submission index and the full
  // region instead.
  if (bitmap) return PixelBenderOutput(make_sync_handle(texture_target, *index, *bitmap, {0, 0, width, height}));

  std::optional<BufferSlot> slot = texture_target.take_buffer();
  const auto [read_back, read_dimensions] = slot->get();
  // Recovers the bytes of one texel from the unpadded row: a width of 10 with 160 bytes a row
  // gives 16. The width cannot be zero here, since empty byte targets were refused above.
  const auto texel_size = static_cast<std::uint32_t>(dimensions.unpadded_bytes_per_row / width);
  std::vector<std::uint8_t> out;
  // The index names the submission holding the copy into this buffer. The callback writes its own
  // copy of the mapped bytes into out, so nothing refers to the mapping afterwards.
  auto read = utils::read_buffer(descriptors_->device, read_back, read_dimensions, *index,
                                 [&](std::span<const std::uint8_t> mapped, std::uint32_t padded_row) {
                                   out = output_bytes(mapped, padded_row, width, height, texel_size, channels);
                                 });
  if (!read) return gpu_failed(read.error());
  return PixelBenderOutput(std::move(out));
}

}  // namespace render::gpu
