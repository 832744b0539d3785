/*
 * Records a textured quad as a full copy from one view to another, and reads a GPU buffer back to
 * the CPU. The quad drawing takes an open pass whose pipeline is already set. The read-back blocks
 * the calling thread until the GPU has finished.
 */
#include "render/gpu/utils.hpp"

#include "base/fatal.hpp"

namespace render::gpu::utils {

// This records into encoder and submits nothing. format and sample_count choose the pipeline, so
// they must be those of destination. The pipeline and bind group are made before the pass opens,
// so a failure there leaves the encoder as it was.
base::Result<void, ::gpu::Error> run_copy_pipeline(Descriptors& descriptors, ::gpu::TextureFormat format,
                                                   const ::gpu::TextureView& destination,
                                                   const ::gpu::TextureView& source, const ::gpu::BindGroup& transforms,
                                                   const ::gpu::BindGroup& globals, std::uint32_t sample_count,
                                                   ::gpu::CommandEncoder& encoder) {
  std::shared_ptr<const ::gpu::RenderPipeline> pipeline = OSTREL_TRY(descriptors.copy_pipeline(format, sample_count));
  ::gpu::BindGroup group = OSTREL_TRY(descriptors.device.create_bind_group(
      {"copy source",
       descriptors.bind_layouts.bitmap,
       {{0, ::gpu::BufferBinding{descriptors.quad.texture_transforms, 0, kTextureTransformsSize}},
        {1, source},
        {2, descriptors.bitmap_samplers.clamp_nearest()}}}));
  ::gpu::RenderPass pass = OSTREL_TRY(
      encoder.begin_render_pass({"copy",
                                 {::gpu::RenderPassColorAttachment{destination, std::nullopt, ::gpu::LoadOp::Clear,
                                                                   ::gpu::Color::transparent(), ::gpu::StoreOp::Store}},
                                 std::nullopt}));
  pass.set_pipeline(*pipeline);
  draw_whole_quad(pass, descriptors, globals, transforms, group);
  pass.end();
  return {};
}

void draw_whole_quad(::gpu::RenderPass& pass, const Descriptors& descriptors, const ::gpu::BindGroup& globals,
                     const ::gpu::BindGroup& transforms, const ::gpu::BindGroup& textures) {
  pass.set_bind_group(0, globals);
  // Group 1 takes a dynamic offset; zero picks the first transform in its buffer.
  const std::uint32_t offset = 0;
  pass.set_bind_group(1, transforms, std::span<const std::uint32_t>(&offset, 1));
  pass.set_bind_group(2, textures);
  pass.set_vertex_buffer(0, descriptors.quad.vertices_pos);
  pass.set_index_buffer(descriptors.quad.indices, ::gpu::IndexFormat::Uint32);
  pass.draw_indexed(6);
}

// On success the consumer runs exactly once, before this returns. The bytes it gets are valid
// during that call, so it must copy what it wants to keep.
base::Result<void, ::gpu::Error> read_buffer(const ::gpu::Device& device, const ::gpu::Buffer& buffer,
                                             const BufferDimensions& dimensions,
                                             std::optional<::gpu::SubmissionIndex> submission,
                                             const ReadCallback& consumer) {
  // There is nothing to map here, but the consumer is still told, with no bytes.
  if (dimensions.size() == 0 || buffer.size() == 0) {
    consumer({}, dimensions.padded_bytes_per_row);
    return {};
  }
  // The map callback runs inside the poll below, on this thread.
  std::optional<base::Result<void, ::gpu::Error>> outcome;
  buffer.map_async(::gpu::MapMode::Read, 0, buffer.size(),
                   [&outcome](base::Result<void, ::gpu::Error> result) { outcome = std::move(result); });
  auto polled = device.poll(submission ? ::gpu::Maintain::wait_for(*submission) : ::gpu::Maintain::wait());
  if (!polled) base::fatal("Device must not fail to poll");
  if (!outcome) base::fatal("MPSC channel must not fail");
  if (!*outcome) return std::unexpected(outcome->error());
  std::span<std::byte> mapped = buffer.mapped_range();
  // The buffer may be larger than the image: of 1024 mapped bytes for a 512 byte image, the first
  // 512 are passed on.
  const std::uint64_t used = std::min<std::uint64_t>(mapped.size(), dimensions.size());
  consumer(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(mapped.data()), used),
           dimensions.padded_bytes_per_row);
  // The GPU cannot use the buffer again while it is mapped, and the span given out ends here.
  buffer.unmap();
  return {};
}

}  // namespace render::gpu::utils
